#include "CDocument.h"

#include "CArchive.h"
#include "CDocTemplate.h"
#include "CFrameWnd.h"
#include "CMDIChildWnd.h"
#include "CPrompts.h"
#include "CSaveFile.h"
#include "CView.h"
#include "CWinApp.h"
#include "FileCheck.h"
#include "FrameworkIds.h"
#include "StringTable.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <new>

namespace
{
const CmdEntry<CDocument> kDocumentCommands[] = {
    {ID_FILE_CLOSE, &CDocument::OnFileClose, nullptr},
    {ID_FILE_SAVE, &CDocument::OnFileSave, nullptr},
    {ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs, nullptr},
};
} // namespace

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // The pointers are cleared directly, because RemoveView would change the list during the loop
    // and could start another close through OnChangedViewList.
    for (CView* pView : m_views)
        pView->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

BOOL CDocument::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CDocument>(this, kDocumentCommands, nID, pCmdUI);
}

void CDocument::SetTitle(const QString& title)
{
    m_strTitle = title;
    CWinApp::RequestIdleUpdate();
}

void CDocument::SetPathName(const QString& path, BOOL bAddToMRU)
{
    // Stored as an absolute path, so a later change of the working directory does not alter which
    // file is meant. From "/home", "a/Main.java" becomes "/home/a/Main.java" with the title
    // "Main.java".
    m_strPathName = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(m_strPathName).fileName());
    if (bAddToMRU && AfxGetApp())
        AfxGetApp()->AddToRecentFileList(m_strPathName);
}

void CDocument::SetModifiedFlag(BOOL bModified)
{
    // Setting the same value again, as repeated edits do, asks for no further update pass.
    if (m_bModified == bModified)
        return;
    m_bModified = bModified;
    CWinApp::RequestIdleUpdate();
}

void CDocument::AddView(CView* pView)
{
    if (pView->m_pDocument == this)
        return;
    // A view belongs to one document at a time. Moving it away can close and delete the old
    // document if this was its last view.
    if (pView->m_pDocument)
        pView->m_pDocument->RemoveView(pView);
    m_views.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    const auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
    // Must stay last: the list and the view's pointer are already consistent, and this call may
    // delete the document.
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // m_bClosing keeps OnCloseDocument, which itself removes the views, from being entered a
    // second time. After the call nothing here may be touched, since the document may have deleted
    // itself.
    if (m_views.empty() && m_bAutoDelete && !m_bClosing) {
        OnCloseDocument();
        return;
    }
    // The windows that remain are numbered again (a single one loses its number).
    for (CView* pView : m_views) {
        if (CFrameWnd* pFrame = pView->GetParentFrame())
            pFrame->OnUpdateFrameTitle(TRUE);
    }
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, void* pHint)
{
    // Iterates over a copy, so a view that is added or removed during OnUpdate does not upset the
    // loop. A null pSender updates every view.
    const std::vector<CView*> views = m_views;
    for (CView* pView : views) {
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint, pHint);
    }
}

void CDocument::Serialize(CArchive&) {}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    // Cleared directly and not through SetPathName, which would also replace the title that the
    // template has just set.
    m_strPathName.clear();
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadError(BOOL bSaving, const QString& path, const QString& reason)
{
    // Both values are filled in by one arg call, so a "%2" inside the path is not taken for the
    // place of the reason.
    const QString text =
        AfxLoadString(bSaving ? AFX_IDP_FAILED_TO_SAVE_DOC : AFX_IDP_FAILED_TO_OPEN_DOC)
            .arg(path, reason);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

BOOL CDocument::ReportIfNotRegular(const QString& path)
{
    const FileStatus status = StatFile(path);
    // A missing path returns FALSE as well, leaving it to the caller's own open to report it.
    if (!status.Exists() || status.IsRegular())
        return FALSE;
    AfxMessageBox(AfxLoadString(AFX_IDP_FAILED_TO_OPEN_DOC).arg(path, NotRegularReason(status)),
                  MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(const QString& path)
{
    QFile file;
    QString reason;
    if (!OpenRegularFile(file, path, &reason)) {
        ReportSaveLoadError(FALSE, path, reason);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE); // dirty while reading
    try {
        CArchive ar(&file, CArchive::load);
        ar.SetFileName(path);
        if (file.size() != 0)
            Serialize(ar);
    } catch (const CUserException&) {
        return FALSE;
    } catch (const CArchiveException&) {
        ReportSaveLoadError(FALSE, path, AfxLoadString(AFX_IDP_FAILED_INVALID_FORMAT));
        return FALSE;
    } catch (const std::bad_alloc&) {
        ReportSaveLoadError(FALSE, path, AfxLoadString(AFX_IDP_FAILED_IO_ERROR_READ));
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(const QString& path)
{
    // Written into what the user named, its owner, mode and other names kept; an
    // ordinary file is replaced atomically, so a failed save leaves it whole.
    CSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ReportSaveLoadError(TRUE, path, file.ErrorText());
        return FALSE;
    }
    try {
        // The archive is destroyed at the end of the try block, so anything it still has to write
        // on destruction reaches the file before commit.
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
    } catch (const CUserException&) {
        file.cancelWriting();
        return FALSE;
    } catch (const CArchiveException&) {
        // The file's own error, such as a full disk, explains more than the general format
        // message. It is fetched before cancelWriting, which could change the file's state.
        const QString reason = file.ErrorText().isEmpty()
                                   ? AfxLoadString(AFX_IDP_FAILED_INVALID_FORMAT)
                                   : file.ErrorText();
        file.cancelWriting();
        ReportSaveLoadError(TRUE, path, reason);
        return FALSE;
    } catch (const std::bad_alloc&) {
        file.cancelWriting();
        ReportSaveLoadError(TRUE, path, AfxLoadString(AFX_IDP_FAILED_IO_ERROR_WRITE));
        return FALSE;
    }
    if (!file.commit()) {
        // Once the target itself has been touched, the user gets the message for a partial save
        // instead of the ordinary one. Either way the document stays modified.
        if (file.IsFileTouched())
            AfxMessageBox(AfxLoadString(AFX_IDP_FAILED_TO_SAVE_PART).arg(path, file.ErrorText()),
                          MB_OK | MB_ICONEXCLAMATION);
        else
            ReportSaveLoadError(TRUE, path, file.ErrorText());
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Closing the frames removes the views; the document must not delete itself while
    // doing so, but once they are all gone.
    const bool bAutoDelete = m_bAutoDelete;
    // While this is set, OnChangedViewList does not close the document again when the last view
    // goes.
    m_bClosing = true;
    // A copy, because each removal erases from m_views. Child windows are destroyed along with
    // their views; a view in any other kind of frame is only detached. Nothing is saved here, so
    // callers run SaveModified first.
    std::vector<CView*> views = m_views;
    for (CView* pView : views) {
        if (auto* pFrame = dynamic_cast<CMDIChildWnd*>(pView->GetParentFrame()))
            pFrame->DestroyWindow();
        else
            RemoveView(pView);
    }
    m_bClosing = false;
    DeleteContents();
    // Callers must not use the document after this. Its destructor takes it off the template's
    // list.
    if (bAutoDelete)
        delete this;
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    if (name.isEmpty() && m_pDocTemplate)
        name = m_pDocTemplate->GetDocString(CDocTemplate::docName);
    const QString question = AfxLoadString(AFX_IDP_ASK_TO_SAVE).arg(name);
    switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES:
        // Passing on the result makes a failed save, or a file dialog that was cancelled, stop the
        // close just as Cancel does.
        return DoFileSave();
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDocument::DoFileSave()
{
    if (m_strPathName.isEmpty())
        return DoSave(QString());
    const QFileInfo info(m_strPathName);
    // An existing read-only file leads to the file dialog. A file deleted meanwhile does not: it
    // is written again under its old name.
    if (info.exists() && !info.isWritable())
        return DoSave(QString());
    return DoSave(m_strPathName);
}

BOOL CDocument::DoSave(const QString& path, BOOL bReplace)
{
    QString newName = path;
    if (newName.isEmpty()) {
        FileDialogRequest request;
        request.bOpenFileDialog = false;
        request.title = AfxLoadString(AFX_IDS_SAVEFILE);
        request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        if (m_pDocTemplate) {
            const QString ext = m_pDocTemplate->GetDocString(CDocTemplate::filterExt);
            // The dialog wants the extension without its dot: ".java" becomes "java".
            request.defExt = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
            request.filter = m_pDocTemplate->FileDialogFilter();
        }
        request.fileName = m_strPathName.isEmpty() ? m_strTitle : m_strPathName;
        if (!m_strPathName.isEmpty())
            request.initialDir = QFileInfo(m_strPathName).absolutePath();
        // A proposed name without any dot gets the default extension, so "Text1" is offered as
        // "Text1.java".
        if (!request.fileName.isEmpty() && !request.defExt.isEmpty() &&
            !request.fileName.contains(QLatin1Char('.')))
            request.fileName += QLatin1Char('.') + request.defExt;
        if (!AfxPromptFileName(request, GetFolderKind()))
            return FALSE;
        newName = request.pathName;
    }
    if (!OnSaveDocument(newName))
        return FALSE;
    // Only after a successful save does the document take the new name, which also puts the file
    // on the recent list.
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    // Must be the last step, since an auto-deleting document no longer exists afterwards.
    OnCloseDocument();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    // The empty path forces the file dialog even if the document has a name, which is then the one
    // proposed.
    DoSave(QString());
}
