#include "CDocTemplate.h"

#include "CDocument.h"
#include "CMDIChildWnd.h"
#include "CMDIFrameWnd.h"
#include "CView.h"
#include "CWinApp.h"
#include "FrameworkIds.h"
#include "StringTable.h"

#include <QFileInfo>
#include <algorithm>

CDocTemplate::CDocTemplate(UINT nIDResource, DocFactory docFactory)
    : m_nIDResource(nIDResource), m_docFactory(std::move(docFactory))
{
}

CDocTemplate::~CDocTemplate()
{
    // A document that outlives its template would otherwise call RemoveDocument on a destroyed
    // object from its own destructor.
    for (CDocument* pDoc : m_docs)
        pDoc->SetDocTemplate(nullptr);
}

QString CDocTemplate::GetDocString(DocStringIndex index) const
{
    // Fields are counted from 0 and separated by line feeds; a field the string lacks comes back
    // empty.
    return AfxLoadString(m_nIDResource).section(QLatin1Char('\n'), index, index);
}

QString CDocTemplate::FileDialogFilter() const
{
    QString filter;
    const QString name = GetDocString(filterName);
    const QString ext = GetDocString(filterExt);
    // The extension field carries its own dot, so ".java" gives "*.java". If the name or the
    // extension is empty, only the entry for all files remains.
    if (!name.isEmpty() && !ext.isEmpty())
        filter += name + QLatin1Char('|') + QLatin1Char('*') + ext + QLatin1Char('|');
    filter += AfxLoadString(AFX_IDS_ALLFILTER) + QLatin1String("|*.*||");
    return filter;
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    m_docs.push_back(pDoc);
    pDoc->SetDocTemplate(this);
}

void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // Does nothing for a document that is not listed. CDocument's destructor calls this, so the
    // pointer may only be compared here, not used.
    m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), pDoc), m_docs.end());
}

CDocument* CDocTemplate::FindOpenDocument(const QString& path) const
{
    const QFileInfo wanted(path);
    const QString canonical = wanted.canonicalFilePath();
    const QString absolute = wanted.absoluteFilePath();
    for (CDocument* pDoc : m_docs) {
        if (pDoc->GetPathName().isEmpty())
            continue;
        const QFileInfo info(pDoc->GetPathName());
        if (info.absoluteFilePath() == absolute)
            return pDoc;
        // The canonical path also matches a file reached through a symbolic link. It is empty for
        // a missing file, and without the test two different missing files would count as the same
        // one.
        if (!canonical.isEmpty() && info.canonicalFilePath() == canonical)
            return pDoc;
    }
    return nullptr;
}

BOOL CDocTemplate::SaveAllModified()
{
    // A copy, because saving runs virtual code and message boxes that may change the list. The
    // first refusal stops the loop; documents saved before it stay saved.
    const std::vector<CDocument*> docs = m_docs;
    for (CDocument* pDoc : docs) {
        if (!pDoc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    while (!m_docs.empty()) {
        CDocument* pDoc = m_docs.back();
        // Read beforehand, as OnCloseDocument may delete the document. One that deletes itself
        // leaves the list in its destructor; any other is removed here, or the loop would never
        // end.
        const bool bAutoDelete = pDoc->m_bAutoDelete;
        pDoc->OnCloseDocument();
        if (!bAutoDelete)
            RemoveDocument(pDoc);
    }
}

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, DocFactory docFactory,
                                     FrameFactory frameFactory, ViewFactory viewFactory)
    : CDocTemplate(nIDResource, std::move(docFactory)), m_frameFactory(std::move(frameFactory)),
      m_viewFactory(std::move(viewFactory))
{
}

CDocument* CMultiDocTemplate::CreateNewDocument()
{
    CDocument* pDoc = m_docFactory ? m_docFactory() : nullptr;
    if (pDoc)
        AddDocument(pDoc);
    return pDoc;
}

CMDIChildWnd* CMultiDocTemplate::CreateNewFrame(CDocument* pDoc)
{
    CMDIFrameWnd* pMain = AfxGetApp() ? AfxGetApp()->GetMainFrame() : nullptr;
    if (!pMain || !m_frameFactory || !m_viewFactory)
        return nullptr;
    CMDIChildWnd* pFrame = m_frameFactory();
    if (!pFrame)
        return nullptr;
    CView* pView = m_viewFactory(pDoc);
    if (!pView) {
        delete pFrame;
        return nullptr;
    }
    // The view enters its frame before AddView, which goes through the parent frames of the
    // document's views to refresh their titles.
    pFrame->SetView(pView);
    pDoc->AddView(pView);
    pMain->AddMDIChild(pFrame);
    return pFrame;
}

void CMultiDocTemplate::InitialUpdateFrame(CMDIChildWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    if (CView* pView = pFrame->GetActiveView())
        pView->OnInitialUpdate();
    pFrame->OnUpdateFrameTitle(TRUE);
    if (bMakeVisible)
        pFrame->ActivateFrame();
    (void)pDoc;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDoc)
{
    QString title = GetDocString(docName);
    if (title.isEmpty())
        title = AfxLoadString(AFX_IDS_UNTITLED);
    // The number is raised before use and never goes back, so a document name of "Text" gives
    // "Text1", then "Text2", even if the first is closed.
    pDoc->SetTitle(title + QString::number(++m_nUntitledCount));
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const QString& path, BOOL bMakeVisible)
{
    if (!path.isEmpty()) {
        if (CDocument* pOpen = FindOpenDocument(path)) {
            // Already open: bring its window forward.
            if (CView* pView = pOpen->GetFirstView()) {
                if (CFrameWnd* pFrame = pView->GetParentFrame())
                    pFrame->ActivateFrame();
            }
            return pOpen;
        }
    }
    if (!path.isEmpty() && CDocument::ReportIfNotRegular(path))
        return nullptr;
    CDocument* pDoc = CreateNewDocument();
    if (!pDoc)
        return nullptr;
    // The document goes with its frame while the frame is made.
    const BOOL bAutoDelete = pDoc->m_bAutoDelete;
    pDoc->m_bAutoDelete = FALSE;
    CMDIChildWnd* pFrame = CreateNewFrame(pDoc);
    pDoc->m_bAutoDelete = bAutoDelete;
    if (!pFrame) {
        delete pDoc;
        return nullptr;
    }
    if (path.isEmpty()) {
        SetDefaultTitle(pDoc);
        if (!pDoc->OnNewDocument()) {
            pFrame->DestroyWindow();
            return nullptr;
        }
    } else {
        pDoc->SetPathName(path, FALSE);
        if (!pDoc->OnOpenDocument(path)) {
            pFrame->DestroyWindow();
            // The name was given to the frame for the load's messages; the caption,
            // which may have taken it meanwhile, names what is open.
            if (CMDIFrameWnd* pMain = AfxGetApp() ? AfxGetApp()->GetMainFrame() : nullptr)
                pMain->OnUpdateFrameTitle(TRUE);
            return nullptr;
        }
        pDoc->SetPathName(path, TRUE);
    }
    InitialUpdateFrame(pFrame, pDoc, bMakeVisible);
    return pDoc;
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, DocFactory docFactory)
    : CDocTemplate(nIDResource, std::move(docFactory))
{
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString&, BOOL)
{
    return nullptr;
}
