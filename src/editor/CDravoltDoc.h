#pragma once

// A Java source file. The text lives in the editor; loading and saving go through the
// editor's Serialize.

#include "framework/CDocument.h"

class CDravoltDoc : public CDocument
{
public:
    CDravoltDoc();

    void Serialize(CArchive& ar) override;
    void SetTitle(const QString& title) override;
    BOOL OnNewDocument() override;
    // The editors' buffers keep their save point with the document's flag, so that
    // the next change after a save marks the document again.
    void SetModifiedFlag(BOOL bModified = TRUE) override;
};
