#pragma once

// A Java source file. The text lives in the editor; loading and saving go through the
// editor's Serialize. The document remembers what its file was on disk when it was read
// or saved, so that a change made by another program is noticed: read again, asked
// about, or reported; and never overwritten by a save without a question.

#include "framework/CDocument.h"
#include "framework/CFileStamp.h"

class CDravoltView;

class CDravoltDoc : public CDocument
{
public:
    CDravoltDoc();
    ~CDravoltDoc() override;

    void Serialize(CArchive& ar) override;
    void SetTitle(const QString& title) override;
    void SetPathName(const QString& path, BOOL bAddToMRU = TRUE) override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const QString& path) override;
    BOOL OnSaveDocument(const QString& path) override;
    // The editors' buffers keep their save point with the document's flag, so that
    // the next change after a save marks the document again.
    void SetModifiedFlag(BOOL bModified = TRUE) override;

    // Compares the file on disk with what was read or saved, and acts on a change:
    // an editor without changes of its own reads the file again, keeping each window's
    // caret line; one with changes asks which to keep; a deleted file is reported in
    // the status bar and the document counts as modified, so its text is not lost.
    void CheckFileOnDisk();
    // Reads the file again into the editors; on failure they keep their text.
    BOOL ReloadFromDisk();
    // The file was renamed or moved to path by Vesk: the document follows it, with its
    // text and changes, and still knows the file as it was read or saved.
    void FileMovedTo(const QString& path);

private:
    CDravoltView* Editor() const;
    // Whether the editor's text differs from what was read or saved (not counting a
    // deletion on disk, which marks the document only).
    bool IsEdited() const;

    CFileStamp m_stampKnown; // the file as it was read or last saved
    QString m_strStampPath;  // the path m_stampKnown is of
    CFileStamp m_stampSeen;  // the change the user was last told of
};
