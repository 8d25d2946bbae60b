#include "CMDIFrameWnd.h"

#include "CDocTemplate.h"
#include "CDocument.h"
#include "CMDIChildWnd.h"
#include "CPaneArea.h"
#include "CView.h"
#include "CWinApp.h"
#include "FrameworkIds.h"
#include "PostedMessage.h"
#include "WinHelp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

namespace
{
// The frame's own commands, each with its handler and the function that sets its state; a null
// there means the frame sets none.
const CmdEntry<CMDIFrameWnd> kFrameCommands[] = {
    {ID_VIEW_TOOLBAR, &CMDIFrameWnd::OnViewToolbar, &CMDIFrameWnd::OnUpdateViewToolbar},
    {ID_VIEW_STATUS_BAR, &CMDIFrameWnd::OnViewStatusBar, &CMDIFrameWnd::OnUpdateViewStatusBar},
    {ID_WINDOW_NEW, &CMDIFrameWnd::OnWindowNew, &CMDIFrameWnd::OnUpdateMDIWindowCmd},
    {ID_WINDOW_CASCADE, &CMDIFrameWnd::OnWindowCascade, &CMDIFrameWnd::OnUpdateMDIWindowCmd},
    {ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::OnWindowTile, &CMDIFrameWnd::OnUpdateMDIWindowCmd},
    {ID_WINDOW_ARRANGE, &CMDIFrameWnd::OnWindowArrange, &CMDIFrameWnd::OnUpdateMDIWindowCmd},
    {ID_MDI_CLOSE, &CMDIFrameWnd::OnMDIClose, &CMDIFrameWnd::OnUpdateMDIWindowCmd},
    {ID_MDI_NEXT, &CMDIFrameWnd::OnMDINext, &CMDIFrameWnd::OnUpdateMDIWindowCmd},
    {ID_MDI_PREV, &CMDIFrameWnd::OnMDIPrev, &CMDIFrameWnd::OnUpdateMDIWindowCmd},
    {ID_APP_EXIT, &CMDIFrameWnd::OnAppExit, nullptr},
    {ID_HELP, &CMDIFrameWnd::OnHelp, nullptr},
    {ID_CONTEXT_HELP, &CMDIFrameWnd::OnContextHelp, nullptr},
    {ID_HELP_FINDER, &CMDIFrameWnd::OnHelpFinder, nullptr},
    {ID_DEFAULT_HELP, &CMDIFrameWnd::OnHelpFinder, nullptr},
    {ID_NEXT_PANE, &CMDIFrameWnd::OnNextPane, nullptr},
    {ID_PREV_PANE, &CMDIFrameWnd::OnPrevPane, nullptr},
};

// True for the view's widget itself as well as for anything inside it; a view without a widget
// contains nothing.
bool Contains(const CView* pView, const QWidget* w)
{
    QWidget* root = const_cast<CView*>(pView)->GetWnd();
    return root && w && (root == w || root->isAncestorOf(w));
}
} // namespace

CMDIFrameWnd::CMDIFrameWnd() : m_pCommandBars(new CCommandBars(this))
{
    // Focus is watched for the whole application, since a click may land in any child widget of a
    // pane.
    connect(qApp, &QApplication::focusChanged, this, &CMDIFrameWnd::OnFocusChanged);
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // The children go after this destructor; what they signal must not reach it.
    disconnect(qApp, nullptr, this, nullptr);
    if (m_hWndMDIClient)
        disconnect(m_hWndMDIClient, nullptr, this, nullptr);
    m_pCommandBars->Stop();
    m_bDestroying = true;
    m_pActiveView = nullptr;
    m_paneViews.clear();
    m_commandTargets.clear();
    if (CWinApp* pApp = AfxGetApp())
        pApp->OnMainWindowDestroyed(this);
}

CView* CMDIFrameWnd::GetActiveView() const
{
    return m_pActiveView;
}

CDocument* CMDIFrameWnd::GetActiveDocument() const
{
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

void CMDIFrameWnd::ActivateFrame(int)
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void CMDIFrameWnd::SetActiveView(CView* pView)
{
    if (m_pActiveView == pView)
        return;
    m_pActiveView = pView;
    RequestUpdate();
}

// The pointer is kept until the frame is destroyed and is not owned, so the view must live as long
// as the frame uses its panes.
void CMDIFrameWnd::RegisterPaneView(CView* pView)
{
    m_paneViews.push_back(pView);
}

void CMDIFrameWnd::RegisterCommandTarget(CCmdTarget* pTarget)
{
    if (pTarget && std::find(m_commandTargets.begin(), m_commandTargets.end(), pTarget) ==
                       m_commandTargets.end())
        m_commandTargets.push_back(pTarget);
    RequestUpdate();
}

void CMDIFrameWnd::UnregisterCommandTarget(CCmdTarget* pTarget)
{
    std::erase(m_commandTargets, pTarget);
    RequestUpdate();
}

void CMDIFrameWnd::AddPane(QWidget* pPane, const QString& title)
{
    if (!m_pPaneArea || !pPane)
        return;
    m_pPaneArea->AddPane(pPane, title);
    if (auto* pView = dynamic_cast<CView*>(pPane);
        pView && std::find(m_paneViews.begin(), m_paneViews.end(), pView) == m_paneViews.end())
        RegisterPaneView(pView);
}

void CMDIFrameWnd::ShowPane(QWidget* pPane)
{
    if (!m_pPaneArea || m_pPaneArea->IndexOf(pPane) < 0)
        return;
    ShowPaneArea();
    m_pPaneArea->SetCurrentPane(pPane);
    RequestUpdate();
}

void CMDIFrameWnd::OnFocusChanged(QWidget*, QWidget* now)
{
    // No focus widget means the application lost the focus, and another window may be a dialog; in
    // both cases the active view stays as it was.
    if (!now || window() != now->window())
        return;
    // Editor views are not in this list, so moving into an editor leaves the last used pane as the
    // frame's active view. Its commands can then still be reached behind those of the editor.
    for (CView* pView : m_paneViews) {
        if (Contains(pView, now)) {
            SetActiveView(pView);
            break;
        }
    }
    RequestUpdate();
}

void CMDIFrameWnd::SetMDIClient(QMdiArea* pClient)
{
    m_hWndMDIClient = pClient;
    connect(pClient, &QMdiArea::subWindowActivated, this, &CMDIFrameWnd::OnSubWindowActivated);
}

void CMDIFrameWnd::OnSubWindowActivated(QMdiSubWindow*)
{
    UpdateCmdUI();
}

// Uses the area's current window, not its active one, because the latter is null while the
// application itself is inactive. A frame being destroyed counts as none, so no command is routed
// to a view that has already left its document.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    if (!m_hWndMDIClient)
        return nullptr;
    auto* pFrame = dynamic_cast<CMDIChildWnd*>(m_hWndMDIClient->currentSubWindow());
    if (pFrame && pFrame->IsDestroying())
        return nullptr;
    return pFrame;
}

// Frames being destroyed are left out here too, as they live on until the event loop deletes them.
std::vector<CMDIChildWnd*> CMDIFrameWnd::MDIChildren() const
{
    std::vector<CMDIChildWnd*> frames;
    if (!m_hWndMDIClient)
        return frames;
    for (QMdiSubWindow* w : m_hWndMDIClient->subWindowList()) {
        auto* pFrame = dynamic_cast<CMDIChildWnd*>(w);
        if (pFrame && !pFrame->IsDestroying())
            frames.push_back(pFrame);
    }
    return frames;
}

void CMDIFrameWnd::AddMDIChild(CMDIChildWnd* pFrame)
{
    if (!m_hWndMDIClient)
        return;
    CMDIChildWnd* pActive = MDIGetActive();
    const bool bMaximized = pActive && pActive->isMaximized();
    const int nOpen = static_cast<int>(MDIChildren().size());
    m_hWndMDIClient->addSubWindow(pFrame);
    if (bMaximized) {
        // A new window comes as the others are shown: maximized.
        pFrame->setWindowState(Qt::WindowMaximized);
        return;
    }
    // Like a cascade: three quarters of the area, each new window a step further in.
    const QSize area = m_hWndMDIClient->viewport()->size();
    const int step = pFrame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, pFrame);
    // Never larger than the area, however small it is (a large scale on a small screen).
    const QSize size(std::min(std::max(area.width() * 3 / 4, 200), std::max(area.width(), 1)),
                     std::min(std::max(area.height() * 3 / 4, 150), std::max(area.height(), 1)));
    const int room =
        std::max(0, std::min(area.width() - size.width(), area.height() - size.height()) /
                        std::max(step, 1));
    const int offset = (nOpen % (room + 1)) * step;
    pFrame->setGeometry(offset, offset, size.width(), size.height());
}

// --- commands --------------------------------------------------------------------

BOOL CMDIFrameWnd::RouteCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    if (CMDIChildWnd* pChild = MDIGetActive()) {
        if (CView* pView = pChild->GetActiveView()) {
            if (pView->OnCmdMsg(nID, pCmdUI))
                return TRUE;
            if (CDocument* pDoc = pView->GetDocument(); pDoc && pDoc->OnCmdMsg(nID, pCmdUI))
                return TRUE;
        }
    }
    if (CView* pView = m_pActiveView) {
        if (pView->OnCmdMsg(nID, pCmdUI))
            return TRUE;
        if (CDocument* pDoc = pView->GetDocument(); pDoc && pDoc->OnCmdMsg(nID, pCmdUI))
            return TRUE;
    }
    for (CCmdTarget* pTarget : m_commandTargets) {
        if (pTarget->OnCmdMsg(nID, pCmdUI))
            return TRUE;
    }
    if (OnCmdMsg(nID, pCmdUI))
        return TRUE;
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->OnCmdMsg(nID, pCmdUI))
        return TRUE;
    return FALSE;
}

void CMDIFrameWnd::ExecuteCommand(UINT nID)
{
    // As with keys and menus: a command that is disabled does nothing.
    CCmdUI state(nID);
    // The first pass only asks for the state. A command nobody takes stops here, while a disabled
    // state counts only if a handler really set it.
    if (!RouteCmdMsg(nID, &state) || (state.WasHandled() && !state.IsEnabled()))
        return;
    RouteCmdMsg(nID, nullptr);
    // The command may have changed what other commands allow, so their state is asked for again.
    RequestUpdate();
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CMDIFrameWnd>(this, kFrameCommands, nID, pCmdUI);
}

// --- title -------------------------------------------------------------------------

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CDocument* pDoc = nullptr;
    CMDIChildWnd* pChild = MDIGetActive();
    if (pChild) {
        // The editor's own caption has to be current before it is copied into the brackets below.
        pChild->OnUpdateFrameTitle(bAddToTitle);
        pDoc = pChild->GetActiveDocument();
    }
    // Without an editor document, the document of the active pane gives the name.
    if (!pDoc)
        pDoc = GetActiveDocument();
    QString text = m_strTitle;
    if (bAddToTitle && pChild && pChild->isMaximized() && pDoc) {
        // A maximized editor's name goes in brackets, as the editor area itself puts it
        // (it then leaves the caption alone).
        text += QStringLiteral(" - [%1]").arg(pChild->windowTitle());
    } else if (bAddToTitle && pDoc) {
        // The plain form takes the document's title, without the number that tells its windows
        // apart: an editor captioned "a.txt:2" shows as "[a.txt:2]" when maximized and as "a.txt"
        // otherwise.
        text += QStringLiteral(" - ") + pDoc->GetTitle();
    }
    // Set again also when the caption was changed behind our back (the editor area
    // puts its own back when an editor is restored).
    if (text != m_strComposedTitle || windowTitle() != m_strShownTitle) {
        m_strComposedTitle = text;
        SetWindowText(text);
        // Read back because OnSetText may alter the text. Comparing the composed text with the
        // window's caption would then find a difference at each update and set it again.
        m_strShownTitle = windowTitle();
    }
}

// --- framework commands ------------------------------------------------------------

void CMDIFrameWnd::OnViewToolbar()
{
    if (QToolBar* pToolBar = m_pCommandBars->GetToolBar())
        pToolBar->setVisible(!pToolBar->isVisible());
}

void CMDIFrameWnd::OnUpdateViewToolbar(CCmdUI* pCmdUI)
{
    const QToolBar* pToolBar = m_pCommandBars->GetToolBar();
    pCmdUI->Enable(pToolBar != nullptr);
    // Asks isHidden, not isVisible, so that the check mark stays while the whole frame is out of
    // sight.
    pCmdUI->SetCheck(pToolBar && !pToolBar->isHidden());
}

void CMDIFrameWnd::OnViewStatusBar()
{
    statusBar()->setVisible(statusBar()->isHidden());
}

void CMDIFrameWnd::OnUpdateViewStatusBar(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(!statusBar()->isHidden());
}

void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* pActive = MDIGetActive();
    CDocument* pDoc = pActive ? pActive->GetActiveDocument() : nullptr;
    auto* pTemplate = pDoc ? dynamic_cast<CMultiDocTemplate*>(pDoc->GetDocTemplate()) : nullptr;
    // Only a template for several documents can make another frame; with no editor open there is
    // nothing to double.
    if (!pTemplate)
        return;
    if (CMDIChildWnd* pFrame = pTemplate->CreateNewFrame(pDoc)) {
        pTemplate->InitialUpdateFrame(pFrame, pDoc);
        // All windows of the document get their captions anew: when the second one opens, the
        // first must gain its ":1".
        for (CView* pView : pDoc->GetViews()) {
            if (CFrameWnd* pOther = pView->GetParentFrame())
                pOther->OnUpdateFrameTitle(TRUE);
        }
    }
}

void CMDIFrameWnd::OnWindowCascade()
{
    if (m_hWndMDIClient)
        m_hWndMDIClient->cascadeSubWindows();
}

void CMDIFrameWnd::OnWindowTile()
{
    if (m_hWndMDIClient)
        m_hWndMDIClient->tileSubWindows();
}

void CMDIFrameWnd::OnWindowArrange()
{
    // Lines minimized windows up along the bottom of the area.
    if (!m_hWndMDIClient)
        return;
    int x = 0;
    const int bottom = m_hWndMDIClient->viewport()->height();
    for (CMDIChildWnd* pFrame : MDIChildren()) {
        if (!pFrame->isMinimized())
            continue;
        const QSize size = pFrame->size();
        if (x > 0 && x + size.width() > m_hWndMDIClient->viewport()->width())
            x = 0;
        // Positions count from the viewport's top left, so the window's height is taken off to
        // rest it on the bottom edge.
        pFrame->move(x, bottom - size.height());
        x += size.width();
    }
}

void CMDIFrameWnd::OnMDIClose()
{
    // As the window's close box: the last window of a modified document asks first.
    if (CMDIChildWnd* pChild = MDIGetActive())
        pChild->close();
}

void CMDIFrameWnd::OnMDINext()
{
    if (m_hWndMDIClient)
        m_hWndMDIClient->activateNextSubWindow();
    // Activating the frame as well restores it if it was minimized and puts the focus into its
    // view.
    if (CMDIChildWnd* pChild = MDIGetActive())
        pChild->ActivateFrame();
}

void CMDIFrameWnd::OnMDIPrev()
{
    if (m_hWndMDIClient)
        m_hWndMDIClient->activatePreviousSubWindow();
    if (CMDIChildWnd* pChild = MDIGetActive())
        pChild->ActivateFrame();
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(MDIGetActive() != nullptr);
}

void CMDIFrameWnd::OnAppExit()
{
    OnClose();
}

void CMDIFrameWnd::OnHelp()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WinHelp(0, HELP_CONTEXT);
}

void CMDIFrameWnd::OnContextHelp()
{
    OnHelp();
}

void CMDIFrameWnd::OnHelpFinder()
{
    if (CWinApp* pApp = AfxGetApp())
        pApp->WinHelp(0, HELP_FINDER);
}

void CMDIFrameWnd::FocusPane(int nStep)
{
    std::vector<QWidget*> panes;
    for (CView* pView : m_paneViews) {
        // A pane that takes no focus (one hidden at no height) is passed over.
        QWidget* pWnd = pView->GetWnd();
        if (pWnd && pWnd->isVisible() && pWnd->focusPolicy() != Qt::NoFocus)
            panes.push_back(pWnd);
    }
    // The front pane of the panes area, a view or not; the panes behind it are hidden.
    if (QWidget* pFront = m_pPaneArea ? m_pPaneArea->CurrentPane() : nullptr;
        pFront && pFront->isVisible() && pFront->focusPolicy() != Qt::NoFocus &&
        std::find(panes.begin(), panes.end(), pFront) == panes.end())
        panes.push_back(pFront);
    // The round goes from the active editor to the panes in their order (the tree
    // first) and back to the editor.
    if (CMDIChildWnd* pChild = MDIGetActive(); pChild && pChild->GetActiveView())
        panes.insert(panes.begin(), pChild->GetActiveView()->GetWnd());
    if (panes.empty())
        return;
    int current = 0;
    for (size_t i = 0; i < panes.size(); ++i) {
        if (panes[i] == QApplication::focusWidget() ||
            panes[i]->isAncestorOf(QApplication::focusWidget()))
            current = static_cast<int>(i);
    }
    const int n = static_cast<int>(panes.size());
    panes[((current + nStep) % n + n) % n]->setFocus();
}

void CMDIFrameWnd::OnNextPane()
{
    FocusPane(1);
}

void CMDIFrameWnd::OnPrevPane()
{
    FocusPane(-1);
}

// --- messages and closing ----------------------------------------------------------

LRESULT CMDIFrameWnd::OnMessage(UINT, WPARAM, LPARAM)
{
    return 0;
}

bool CMDIFrameWnd::event(QEvent* event)
{
    if (event->type() == CMessageEvent::EventType()) {
        const CMessageEvent* pMessage = CMessageEvent::Received(event);
        if (pMessage->m_message == WM_CLOSE)
            OnClose();
        else
            OnMessage(pMessage->m_message, pMessage->m_wParam, pMessage->m_lParam);
        // Still valid after OnClose, because DestroyWindow leaves the deletion to the event loop.
        RequestUpdate();
        return true;
    }
    if (event->type() == QEvent::ActivationChange)
        m_pCommandBars->OnFrameActivationChanged(isActiveWindow());
    return QMainWindow::event(event);
}

void CMDIFrameWnd::closeEvent(QCloseEvent* event)
{
    // The close box goes through OnClose, which decides; the window goes away only
    // through DestroyWindow.
    event->ignore();
    if (!m_bDestroying)
        OnClose();
}

void CMDIFrameWnd::OnClose()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp) {
        // The questions come before anything is closed, so a refusal leaves every document open.
        if (!pApp->SaveAllModified())
            return;
        // The documents close while the frame and its editor area still exist.
        pApp->CloseAllDocuments(FALSE);
    }
    DestroyWindow();
}

void CMDIFrameWnd::DestroyWindow()
{
    if (m_bDestroying)
        return;
    // Set before the steps below, so that a close they set off returns at once.
    m_bDestroying = true;
    m_pCommandBars->Stop();
    hide();
    // Deleted later, since this can run inside one of the window's own events, which must finish
    // on a live object.
    deleteLater();
    if (CWinApp* pApp = AfxGetApp())
        pApp->OnMainWindowDestroyed(this);
}
