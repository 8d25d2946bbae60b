#include "CDravoltDoc.h"

#include "CDiskWatcher.h"
#include "CDravoltView.h"
#include "CEditorPlaces.h"
#include "DiskChange.h"
#include "IEditorRegistry.h"
#include "resources/Resource.h"

#include "framework/CPrompts.h"
#include "framework/FileCheck.h"
#include "framework/StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace
{
// Where a window on the text stands, to be found again after the text is read anew.
// The path a stamp is kept for, the same however the path was written.
QString StampPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

struct ViewPlace {
    CDravoltView* pView;
    long nLine;
    long nColumn;
    long nFirstVisible;
};
} // namespace

CDravoltDoc::CDravoltDoc() = default;

CDravoltDoc::~CDravoltDoc()
{
    CDiskWatcher::DocumentsChanged();
}

void CDravoltDoc::Serialize(CArchive& ar)
{
    if (auto* pView = dynamic_cast<CDravoltView*>(GetFirstView()))
        pView->Serialize(ar);
}

void CDravoltDoc::SetTitle(const QString& title)
{
    CDocument::SetTitle(title);
}

void CDravoltDoc::SetPathName(const QString& path, BOOL bAddToMRU)
{
    CDocument::SetPathName(path, bAddToMRU);
    CDiskWatcher::DocumentsChanged();
}

void CDravoltDoc::FileMovedTo(const QString& path)
{
    const bool bKnown = StampPath(GetPathName()) == m_strStampPath;
    SetPathName(path, FALSE);
    if (bKnown)
        m_strStampPath = StampPath(path);
}

BOOL CDravoltDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    // A new source is a Linux file: it is written with LF ends unless Save As says
    // otherwise.
    for (CView* pView : GetViews()) {
        if (auto* pEditor = dynamic_cast<CDravoltView*>(pView))
            pEditor->m_bUnixFormat = TRUE;
    }
    return TRUE;
}

void CDravoltDoc::SetModifiedFlag(BOOL bModified)
{
    CDocument::SetModifiedFlag(bModified);
    if (bModified)
        return;
    for (CView* pView : GetViews()) {
        auto* pEditor = dynamic_cast<CDravoltView*>(pView);
        if (pEditor && pEditor->isModified())
            pEditor->setModified(false);
    }
}

CDravoltView* CDravoltDoc::Editor() const
{
    return dynamic_cast<CDravoltView*>(GetFirstView());
}

bool CDravoltDoc::IsEdited() const
{
    // Every window of the document shows one buffer.
    const CDravoltView* pEditor = Editor();
    return pEditor && pEditor->isModified();
}

BOOL CDravoltDoc::OnOpenDocument(const QString& path)
{
    // Taken before the read: a change made while it runs shows as a change later.
    const CFileStamp stamp = CFileStamp::Of(path);
    if (!CDocument::OnOpenDocument(path))
        return FALSE;
    m_stampKnown = stamp;
    m_strStampPath = StampPath(path);
    m_stampSeen = CFileStamp();
    return TRUE;
}

BOOL CDravoltDoc::OnSaveDocument(const QString& path)
{
    // Saving over the file that was read: what another program put there since, or
    // its deletion, is not replaced without a question.
    if (m_stampKnown.IsValid() && StampPath(path) == m_strStampPath) {
        const CFileStamp now = CFileStamp::Of(path);
        // Something other than a file in its place is not written over: the save says
        // why it cannot be made.
        if (now != m_stampKnown && (now.Exists() || !StatFile(path).Exists())) {
            const UINT nQuestion = now.Exists() ? IDS_FILE_CHANGED_SAVE : IDS_FILE_DELETED_SAVE;
            if (AfxMessageBox(AfxLoadString(nQuestion).arg(QDir::toNativeSeparators(path)),
                              MB_YESNO | MB_ICONQUESTION) != IDYES)
                return FALSE;
        }
    }
    if (!CDocument::OnSaveDocument(path))
        return FALSE;
    m_stampKnown = CFileStamp::Of(path);
    m_strStampPath = StampPath(path);
    m_stampSeen = CFileStamp();
    CDiskWatcher::DocumentsChanged();
    CDiskWatcher::DocumentSaved(path);
    return TRUE;
}

void CDravoltDoc::CheckFileOnDisk()
{
    const QString path = GetPathName();
    if (path.isEmpty() || StampPath(path) != m_strStampPath)
        return;
    const CFileStamp now = CFileStamp::Of(path);
    const QString shown = QDir::toNativeSeparators(path);
    switch (DecideDiskChange(m_stampKnown, now, m_stampSeen, IsEdited())) {
    case DiskChange::None:
        return;
    case DiskChange::Deleted: {
        m_stampSeen = now;
        SetModifiedFlag(TRUE);
        // Gone, or something else now has its name.
        const FileStatus status = StatFile(path);
        QString text;
        if (status.IsFolder())
            text = AfxLoadString(IDS_FILE_NOW_FOLDER).arg(shown);
        else if (status.kind == FileKind::Pipe)
            text = AfxLoadString(IDS_FILE_NOW_PIPE).arg(shown);
        else if (status.Exists())
            text = AfxLoadString(IDS_FILE_NOW_NOT_FILE)
                       .arg(shown, status.kind == FileKind::Device ? QStringLiteral("a device")
                                   : status.kind == FileKind::Socket
                                       ? QStringLiteral("a socket")
                                       : QStringLiteral("something other than a file"));
        else
            text = AfxLoadString(IDS_FILE_DELETED).arg(shown);
        if (IEditorRegistry* pWindow = CEditorPlaces::Registry())
            pWindow->SetStatusText(text);
        return;
    }
    case DiskChange::Reload:
        if (ReloadFromDisk())
            if (IEditorRegistry* pWindow = CEditorPlaces::Registry())
                pWindow->SetStatusText(AfxLoadString(IDS_FILE_RELOADED).arg(shown));
        return;
    case DiskChange::AskReload:
        // Asked once for this state of the file; the next save asks again.
        m_stampSeen = now;
        if (AfxMessageBox(AfxLoadString(IDS_FILE_CHANGED_RELOAD).arg(shown),
                          MB_YESNO | MB_ICONQUESTION) == IDYES)
            ReloadFromDisk();
        return;
    }
}

BOOL CDravoltDoc::ReloadFromDisk()
{
    CDravoltView* pEditor = Editor();
    if (!pEditor)
        return FALSE;
    using Sci = QsciScintillaBase;
    std::vector<ViewPlace> places;
    for (CView* pView : GetViews()) {
        auto* pWindow = dynamic_cast<CDravoltView*>(pView);
        if (!pWindow)
            continue;
        const long nPos = pWindow->SendScintilla(Sci::SCI_GETCURRENTPOS);
        const long nLine = pWindow->SendScintilla(Sci::SCI_LINEFROMPOSITION, nPos);
        const long nStart = pWindow->SendScintilla(Sci::SCI_POSITIONFROMLINE, nLine);
        places.push_back(
            {pWindow, nLine, nPos - nStart, pWindow->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE)});
    }
    // Kept until the file has been read whole: a failed read leaves the text as it was.
    const QByteArray before = pEditor->GetBytes();
    const bool bUtf8 = pEditor->isUtf8();
    const BOOL bUnixFormat = pEditor->m_bUnixFormat;
    for (const ViewPlace& place : places)
        place.pView->m_bUnixFormat = FALSE;

    const QString path = GetPathName();
    if (!OnOpenDocument(path)) {
        // The read was reported. The text is no longer the file's: closing the editor
        // asks about it, and this state of the file is not tried again by itself.
        pEditor->RestoreText(before, bUtf8);
        for (const ViewPlace& place : places)
            place.pView->m_bUnixFormat = bUnixFormat;
        SetModifiedFlag(TRUE);
        m_stampSeen = CFileStamp::Of(path);
        return FALSE;
    }
    const BOOL bNewFormat = pEditor->m_bUnixFormat;
    for (const ViewPlace& place : places) {
        CDravoltView* pWindow = place.pView;
        pWindow->m_bUnixFormat = bNewFormat;
        const long nLines = pWindow->SendScintilla(Sci::SCI_GETLINECOUNT);
        const long nLine = std::min(place.nLine, nLines - 1);
        const long nStart = pWindow->SendScintilla(Sci::SCI_POSITIONFROMLINE, nLine);
        const long nEnd = pWindow->SendScintilla(Sci::SCI_GETLINEENDPOSITION, nLine);
        pWindow->SendScintilla(Sci::SCI_SETEMPTYSELECTION, std::min(nStart + place.nColumn, nEnd));
        pWindow->SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, place.nFirstVisible);
        pWindow->UpdateLineColumn();
    }
    return TRUE;
}
