#include "CMainFrame.h"

#include "CDravoltApp.h"
#include "CFrameDebugHost.h"
#include "CMainSplitWnd.h"
#include "analysis/CAnalysisCommands.h"
#include "analysis/CCodeNavigation.h"
#include "analysis/CCompletion.h"
#include "analysis/CLiveAnalysis.h"
#include "analysis/CSymbolHelp.h"
#include "build/BuildState.h"
#include "build/CBuildCommands.h"
#include "build/CBuildEngine.h"
#include "build/COutputWnd.h"
#include "debug/CDebugger.h"
#include "editor/CDravoltView.h"
#include "editor/CEditorPlaces.h"
#include "project/CProject.h"
#include "project/CProjectView.h"
#include "resources/Resource.h"
#include "resources/ResourceTables.h"
#include "search/CSearch.h"
#include "testing/CTestCommands.h"

#include "framework/CCmdUI.h"
#include "framework/CDocTemplate.h"
#include "framework/CMDIChildWnd.h"
#include "framework/CPrompts.h"
#include "framework/DroppedFiles.h"
#include "framework/Pictures.h"
#include "framework/PostedMessage.h"
#include "framework/StringTable.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

CMainFrame* g_pMainFrame = nullptr;

namespace
{
// The main window's size before the user or the desktop changes it.
constexpr int kInitialWidth = 800;
constexpr int kInitialHeight = 600;
// The line/column pane is wider than its first text, by this factor.
constexpr double kLineColumnPaneFactor = 1.75;

const CmdEntry<CMainFrame> kMainFrameCommands[] = {
    {ID_VIEW_OUTPUT, &CMainFrame::OnViewOutput, &CMainFrame::OnUpdateViewOutput},
    {ID_VIEW_NEXT_PANE_TAB, &CMainFrame::OnNextPaneTab, &CMainFrame::OnUpdateNextPaneTab},
    {ID_VIEW_PREV_PANE_TAB, &CMainFrame::OnPrevPaneTab, &CMainFrame::OnUpdateNextPaneTab},
};
} // namespace

CMainFrame::CMainFrame()
{
    m_strTitle = AfxLoadString(IDR_MAINFRAME);
    setWindowTitle(m_strTitle);
    setWindowIcon(AfxLoadIcon(QStringLiteral(":/icons/logo.xpm")));
    resize(kInitialWidth, kInitialHeight);
    setAcceptDrops(true);
    CEditorPlaces::SetRegistry(this);
    SetProjectHost(this);
}

CMainFrame::~CMainFrame()
{
    if (CEditorPlaces::Registry() == this)
        CEditorPlaces::SetRegistry(nullptr);
    if (ProjectHost() == this)
        SetProjectHost(nullptr);
    m_mapEditors.clear();
    if (m_pBuildCommands)
        UnregisterCommandTarget(m_pBuildCommands.get());
    if (m_pAnalysisCommands)
        UnregisterCommandTarget(m_pAnalysisCommands.get());
    // The build goes before the pane that reads with its toolchain.
    if (m_pOutputWnd) {
        m_pOutputWnd->SetToolchain(nullptr);
        m_pOutputWnd->SetHost(nullptr);
    }
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

bool CMainFrame::IsBuilding() const
{
    return ::IsBuilding();
}

IndentStyle CMainFrame::EditorIndentStyle() const
{
    IndentStyle style;
    if (g_pApp) {
        style.nTabWidth = g_pApp->m_nTabWidth;
        style.bUseTabs = g_pApp->m_bUseTabs != FALSE;
    }
    return style;
}

EditorLooks CMainFrame::EditorAppearance() const
{
    EditorLooks looks;
    if (g_pApp) {
        if (const QFont* pFont = g_pApp->m_fontEditor.GetSafeHandle()) {
            looks.bHasFont = true;
            looks.font = *pFont;
        }
        looks.bSyntaxColouring = g_pApp->m_bSyntaxColouring != FALSE;
        looks.bLineNumbers = g_pApp->m_bLineNumbers != FALSE;
    }
    return looks;
}

bool CMainFrame::IsWindowUp() const
{
    return g_pMainFrame == this;
}

QString CMainFrame::IndentUnit() const
{
    if (!g_pApp)
        return QStringLiteral("\t");
    return g_pApp->m_bUseTabs ? QStringLiteral("\t") : QString(g_pApp->m_nTabWidth, u' ');
}

BOOL CMainFrame::LoadFrame()
{
    // The bars come before the panes. FALSE from either step makes CDravoltApp::InitInstance
    // delete the window and give up the start.
    if (!OnCreate())
        return FALSE;
    return OnCreateClient();
}

BOOL CMainFrame::OnCreate()
{
    CCommandBars& bars = CommandBars();
    bars.SetMenus(g_menuMainFrame, g_menuDravoltType);
    bars.SetAccelerators(g_accelMainFrame);
    if (!bars.CreateToolBar(IDR_MAINFRAME, g_toolbarMainFrame,
                            QSize(kToolbarImageWidth, kToolbarImageHeight)))
        return FALSE;
    if (!bars.CreateStatusBar(g_indicators))
        return FALSE;
    // The width is fixed from the text the pane starts with, leaving room for larger numbers
    // later. A first text of 80 pixels gives a pane at least 140 wide.
    const int nPane = GetStatusPaneIndex(ID_INDICATOR_LINECOL);
    if (QLabel* pPane = GetStatusPane(nPane)) {
        const int width = QFontMetrics(pPane->font()).horizontalAdvance(pPane->text());
        pPane->setMinimumWidth(static_cast<int>(width * kLineColumnPaneFactor));
    }
    return TRUE;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    if (DispatchCmd<CMainFrame>(this, kMainFrameCommands, nID, pCmdUI))
        return TRUE;
    return CMDIFrameWnd::OnCmdMsg(nID, pCmdUI);
}

// --- services ----------------------------------------------------------------------

void CMainFrame::ShowOutput()
{
    if (m_pOutputWnd)
        ShowPane(m_pOutputWnd);
    else
        ShowPaneArea();
}

COutputWnd* CMainFrame::GetOutputWnd() const
{
    return m_pOutputWnd;
}

void CMainFrame::AppendOutput(const QString& text)
{
    // The pointer turns null when the pane is destroyed. Text that comes after that is dropped.
    if (m_pOutputWnd)
        m_pOutputWnd->AppendText(text);
}

void CMainFrame::AddEditor(CDravoltView* pView)
{
    m_mapEditors.insert(pView);
    PrepareCompilersSoon();
    Analysis().Attach(pView);
    Analysis().PrepareSoon(false);
}

void CMainFrame::RemoveEditor(CDravoltView* pView)
{
    m_mapEditors.erase(pView);
    if (m_pAnalysis)
        m_pAnalysis->Detach(pView);
}

std::vector<CDravoltView*> CMainFrame::Editors() const
{
    // A copy, because closing an editor may take it out of the set while a caller is still
    // looping.
    return std::vector<CDravoltView*>(m_mapEditors.begin(), m_mapEditors.end());
}

bool CMainFrame::OpenDocumentFile(const QString& path)
{
    return g_pApp && g_pApp->OpenDocumentFile(path);
}

QStringList CMainFrame::ProjectFiles()
{
    QStringList files;
    if (CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr; pProject && pProject->m_bOpen) {
        for (POSITION pos = pProject->m_fileList.GetHeadPosition(); pos;)
            files << pProject->m_fileList.GetNext(pos);
    }
    return files;
}

CDravoltView* CMainFrame::FindEditor(const QString& path)
{
    return CEditorPlaces::FindEditor(path);
}

CDravoltView* CMainFrame::OpenEditor(const QString& path)
{
    return CEditorPlaces::OpenEditor(path);
}

CDravoltView* CMainFrame::FindOrOpenEditor(const QString& name)
{
    return CEditorPlaces::FindOrOpenEditor(name);
}

void CMainFrame::ApplyEditorFont()
{
    const QFont* pFont = g_pApp ? g_pApp->m_fontEditor.GetSafeHandle() : nullptr;
    for (CDravoltView* pView : Editors())
        pView->SetEditorFont(pFont);
}

void CMainFrame::CloseAllEditors()
{
    // Documents whose changes the user chose to drop. If a modified document has two windows and
    // the answer is No, SaveModified succeeds but the document stays modified. It is noted here,
    // and its second window closes without a question.
    std::set<CDocument*> answeredNo;
    for (CDravoltView* pView : Editors()) {
        // This test must come before the view is used. The list is a copy, so its pointer may
        // belong to a view that is already destroyed, and here it is only compared.
        if (!m_mapEditors.count(pView))
            continue; // gone with an earlier window of the same document
        CDocument* pDoc = pView->GetDocument();
        if (pDoc && pDoc->IsModified() && !answeredNo.count(pDoc)) {
            if (!pDoc->SaveModified())
                continue; // Cancel keeps this editor and its changes
            if (pDoc->IsModified())
                answeredNo.insert(pDoc); // No: its other windows do not ask again
        }
        if (auto* pFrame = dynamic_cast<CMDIChildWnd*>(pView->GetParentFrame()))
            pFrame->DestroyWindow();
    }
}

void CMainFrame::OnProjectOpened(const QString& name)
{
    m_strBaseTitle = m_strTitle;
    m_strTitle = m_strTitle + QStringLiteral(" - ") + name;
    SetWindowText(m_strTitle);
    RequestUpdate();
    PrepareCompilersSoon();
    Analysis().PrepareSoon(true);
}

void CMainFrame::OnProjectClosed()
{
    CloseAllEditors();
    m_strTitle = m_strBaseTitle;
    SetWindowText(m_strTitle);
    RequestUpdate();
}

void CMainFrame::SetLineColumn(int nLine, int nCol)
{
    if (QLabel* pPane = GetStatusPane(GetStatusPaneIndex(ID_INDICATOR_LINECOL)))
        pPane->setText(QStringLiteral("Ln %1 Col %2").arg(nLine).arg(nCol));
}

void CMainFrame::SetStatusText(const QString& text)
{
    SetMessageText(text);
    // Shown at once: a long operation may not let the window paint.
    if (QLabel* pPane = GetStatusPane(0))
        pPane->repaint();
}

// --- title -------------------------------------------------------------------------

void CMainFrame::OnSetText(const QString& text)
{
    // With the tree active the composed caption ends in " - " and an empty title.
    QString shown = text;
    // "Demo - " has 7 characters with the dash at index 5, so it is cut to the first 5. The size
    // is tested first because at() must not get a negative index.
    const qsizetype n = shown.size();
    if (n >= 2 && shown.at(n - 2) == QLatin1Char('-'))
        shown.truncate(n - 2);
    setWindowTitle(shown);
}

// --- messages and closing ----------------------------------------------------------

LRESULT CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_BUILD_FINISHED:
        return OnBuildFinished(wParam, lParam);
    case WM_BUILD_NEXT:
        return OnBuildNext(wParam, lParam);
    case WM_OUTPUT_TEXT:
        return OnOutputText(wParam, lParam);
    default:
        return CMDIFrameWnd::OnMessage(message, wParam, lParam);
    }
}

void CMainFrame::OnClose()
{
    if (IsBuilding()) {
        if (AfxMessageBox(QStringLiteral("Compile is in progress. Select Yes to exit."),
                          MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        Build().StopForClose();
        return;
    }
    CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
    if (g_pApp)
        g_pApp->WriteProfileString(QStringLiteral("Vesk"), QStringLiteral("Project"),
                                   pProject ? pProject->m_strPath : QString());
    if (!AskAboutAllChanges())
        return;
    SaveSession();
    if (pProject && pProject->m_bOpen && !pProject->CloseProject())
        return;
    CMDIFrameWnd::OnClose();
}

BOOL CMainFrame::AskAboutAllChanges()
{
    // Every question comes before anything closes: the project's first, then each
    // modified source's. Cancel (or a save that fails) on any of them leaves the
    // project, the editors and their changes as they were.
    std::vector<CDocument*> docs;
    CProject* pProject = g_pApp ? g_pApp->m_pProject : nullptr;
    if (pProject && pProject->m_bOpen)
        docs.push_back(pProject);
    if (g_pApp) {
        // The project is not among these templates' documents, so it was added above, which also
        // puts its question first.
        for (const auto& pTemplate : g_pApp->GetDocTemplates())
            docs.insert(docs.end(), pTemplate->GetDocuments().begin(),
                        pTemplate->GetDocuments().end());
    }
    // Documents answered No are only collected at first. If the first gets No and the second
    // Cancel, the method returns before any flag is cleared, and the first still counts as
    // modified. Once all are answered the flags are cleared, so CloseAllEditors finds nothing left
    // to ask.
    std::vector<CDocument*> discarded;
    for (CDocument* pDoc : docs) {
        if (!pDoc->IsModified())
            continue;
        if (!pDoc->SaveModified())
            return FALSE;
        // SaveModified succeeds for both Yes and No. A document that is still modified afterwards
        // was answered No.
        if (pDoc->IsModified())
            discarded.push_back(pDoc);
    }
    // Answered No: those changes go with their windows, without a second question.
    for (CDocument* pDoc : discarded)
        pDoc->SetModifiedFlag(FALSE);
    return TRUE;
}

// --- files dropped from outside ----------------------------------------------------

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!AfxDroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event)
{
    if (!AfxDroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QStringList files = AfxDroppedFiles(event->mimeData());
    // A drop without files, or one that comes when there is no application object, is left
    // unaccepted.
    if (files.isEmpty() || !g_pApp)
        return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to end: the files open (and their questions
    // are asked) once it has.
    QMetaObject::invokeMethod(
        this,
        [files] {
            // The list was copied into the call, since the drop event no longer exists when this
            // runs. The application is tested again because it may have gone in the meantime. Qt
            // drops the call if the window is destroyed first.
            if (g_pApp)
                g_pApp->OpenFiles(files);
        },
        Qt::QueuedConnection);
}
