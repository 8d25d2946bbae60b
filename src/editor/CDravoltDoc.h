#pragma once

// A Java source file. The text lives in the editor; loading and saving go through the
// editor's Serialize.

#include "framework/CDocument.h"

class CDravoltDoc : public CDocument
{
public:
    CDravoltDoc();

    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
};
