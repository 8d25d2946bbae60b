#include "CMDIFrameWnd.h"

#include "CDocTemplate.h"
#include "CDocument.h"
#include "CMDIChildWnd.h"
#include "CRecentFileList.h"
#include "CView.h"
#include "CWinApp.h"
#include "FrameworkIds.h"
#include "PostedMessage.h"
#include "StringTable.h"
#include "WinHelp.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

std::function<void(QMenu*)> CMDIFrameWnd::s_popupHook;

namespace
{
constexpr int kIdleUpdateMs = 300;
constexpr int kRecentFileTextWidth = 60; // characters shown of a recent file's path
const char* const kCmdIdProperty = "vesk.cmdId";
const char* const kMruPlaceholderProperty = "vesk.mruPlaceholder";

const CmdEntry<CMDIFrameWnd> kFrameCommands[] = {
    {ID_VIEW_TOOLBAR, &CMDIFrameWnd::OnViewToolbar, &CMDIFrameWnd::OnUpdateViewToolbar},
    {ID_VIEW_STATUS_BAR, &CMDIFrameWnd::OnViewStatusBar, &CMDIFrameWnd::OnUpdateViewStatusBar},
    {ID_WINDOW_NEW, &CMDIFrameWnd::OnWindowNew, &CMDIFrameWnd::OnUpdateMDIWindowCmd},
    {ID_WINDOW_CASCADE, &CMDIFrameWnd::OnWindowCascade, &CMDIFrameWnd::OnUpdateMDIWindowCmd},
    {ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::OnWindowTile, &CMDIFrameWnd::OnUpdateMDIWindowCmd},
    {ID_WINDOW_ARRANGE, &CMDIFrameWnd::OnWindowArrange, &CMDIFrameWnd::OnUpdateMDIWindowCmd},
    {ID_APP_EXIT, &CMDIFrameWnd::OnAppExit, nullptr},
    {ID_HELP, &CMDIFrameWnd::OnHelp, nullptr},
    {ID_CONTEXT_HELP, &CMDIFrameWnd::OnContextHelp, nullptr},
    {ID_HELP_FINDER, &CMDIFrameWnd::OnHelpFinder, nullptr},
    {ID_DEFAULT_HELP, &CMDIFrameWnd::OnHelpFinder, nullptr},
    {ID_NEXT_PANE, &CMDIFrameWnd::OnNextPane, nullptr},
    {ID_PREV_PANE, &CMDIFrameWnd::OnPrevPane, nullptr},
};

bool Contains(const CView* pView, const QWidget* w)
{
    QWidget* root = const_cast<CView*>(pView)->GetWnd();
    return root && w && (root == w || root->isAncestorOf(w));
}
} // namespace

CMDIFrameWnd::CMDIFrameWnd()
{
    m_pUpdateTimer = new QTimer(this);
    m_pUpdateTimer->setSingleShot(true);
    m_pUpdateTimer->setInterval(0);
    connect(m_pUpdateTimer, &QTimer::timeout, this, &CMDIFrameWnd::UpdateCmdUI);
    // The idle pass: state that changes without telling anyone still shows soon.
    m_pIdleTimer = new QTimer(this);
    m_pIdleTimer->setInterval(kIdleUpdateMs);
    connect(m_pIdleTimer, &QTimer::timeout, this, &CMDIFrameWnd::UpdateCmdUI);
    m_pIdleTimer->start();
    connect(qApp, &QApplication::focusChanged, this, &CMDIFrameWnd::OnFocusChanged);
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // The children go after this destructor; what they signal must not reach it.
    disconnect(qApp, nullptr, this, nullptr);
    if (m_hWndMDIClient)
        disconnect(m_hWndMDIClient, nullptr, this, nullptr);
    m_pIdleTimer->stop();
    m_pUpdateTimer->stop();
    m_bDestroying = true;
    m_pActiveView = nullptr;
    m_paneViews.clear();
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

void CMDIFrameWnd::RegisterPaneView(CView* pView)
{
    m_paneViews.push_back(pView);
}

void CMDIFrameWnd::OnFocusChanged(QWidget*, QWidget* now)
{
    if (!now || window() != now->window())
        return;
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

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    if (!m_hWndMDIClient)
        return nullptr;
    auto* pFrame = dynamic_cast<CMDIChildWnd*>(m_hWndMDIClient->currentSubWindow());
    if (pFrame && pFrame->IsDestroying())
        return nullptr;
    return pFrame;
}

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
    const QSize size(std::max(area.width() * 3 / 4, 200), std::max(area.height() * 3 / 4, 150));
    const int room =
        std::max(1, std::min(area.width() - size.width(), area.height() - size.height()) /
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
    if (!RouteCmdMsg(nID, &state) || (state.WasHandled() && !state.IsEnabled()))
        return;
    RouteCmdMsg(nID, nullptr);
    RequestUpdate();
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, CCmdUI* pCmdUI)
{
    return DispatchCmd<CMDIFrameWnd>(this, kFrameCommands, nID, pCmdUI);
}

QAction* CMDIFrameWnd::GetCommandAction(UINT nID)
{
    const auto it = m_actions.find(nID);
    if (it != m_actions.end())
        return it->second;
    auto* pAction = new QAction(this);
    pAction->setProperty(kCmdIdProperty, nID);
    const QString prompt = AfxLoadString(nID);
    pAction->setText(AfxTipPart(prompt).isEmpty() ? AfxPromptPart(prompt) : AfxTipPart(prompt));
    pAction->setStatusTip(AfxPromptPart(prompt));
    if (!AfxTipPart(prompt).isEmpty())
        pAction->setToolTip(AfxTipPart(prompt));
    pAction->setShortcutContext(Qt::WindowShortcut);
    connect(pAction, &QAction::triggered, this, [this, nID] { ExecuteCommand(nID); });
    addAction(pAction); // keys work whichever menu is shown
    m_actions[nID] = pAction;
    return pAction;
}

void CMDIFrameWnd::UpdateCmdUI()
{
    if (m_bDestroying)
        return;
    InstallMenu(MDIGetActive() != nullptr);
    for (const auto& [nID, pAction] : m_actions) {
        CCmdUI state(nID, pAction);
        if (!RouteCmdMsg(nID, &state))
            state.Enable(FALSE);
    }
    for (size_t i = 0; i < m_statusPanes.size() && i < m_indicators.size(); ++i) {
        const UINT nID = m_indicators[i];
        if (nID == ID_SEPARATOR || nID == ID_INDICATOR_CAPS || nID == ID_INDICATOR_NUM ||
            nID == ID_INDICATOR_SCRL)
            continue;
        CCmdUI state(nID, nullptr, m_statusPanes[i]);
        if (!RouteCmdMsg(nID, &state))
            state.Enable(FALSE);
    }
    OnUpdateFrameTitle(TRUE);
}

void CMDIFrameWnd::RequestUpdate()
{
    if (!m_bDestroying)
        m_pUpdateTimer->start();
}

// --- menus -------------------------------------------------------------------------

void CMDIFrameWnd::SetMenus(const MenuDef& menuNoDoc, const MenuDef& menuWithDoc)
{
    const MenuDef* defs[2] = {&menuNoDoc, &menuWithDoc};
    for (int i = 0; i < 2; ++i) {
        for (const PopupDef& popup : defs[i]->popups) {
            for (const MenuItemDef& item : popup.items) {
                if (item.nID != 0 && item.pszText)
                    m_menuTexts[i][item.nID] = QString::fromUtf8(item.pszText);
            }
        }
        for (const PopupDef& popup : defs[i]->popups)
            m_menus[i].push_back(BuildSharedPopup(popup, this));
    }
    m_nMenuShown = -1;
    InstallMenu(false);
}

QMenu* CMDIFrameWnd::BuildSharedPopup(const PopupDef& popup, QWidget* parent)
{
    auto* pMenu = new QMenu(QString::fromUtf8(popup.pszText), parent);
    bool bWindowMenu = false;
    bool bFileMenu = false;
    for (const MenuItemDef& item : popup.items) {
        if (item.nID == 0) {
            pMenu->addSeparator();
            continue;
        }
        if (item.nID == ID_FILE_MRU_FILE1) {
            // Replaced by the recent files whenever the menu opens.
            QAction* pPlaceholder = pMenu->addAction(QString::fromUtf8(item.pszText));
            pPlaceholder->setEnabled(false);
            pPlaceholder->setProperty(kMruPlaceholderProperty, true);
            bFileMenu = true;
            continue;
        }
        if (item.nID == ID_WINDOW_CASCADE)
            bWindowMenu = true;
        pMenu->addAction(GetCommandAction(item.nID));
    }
    connect(pMenu, &QMenu::aboutToShow, this, [this, pMenu, bFileMenu, bWindowMenu] {
        if (bFileMenu)
            RefreshRecentFiles(pMenu);
        if (bWindowMenu)
            RefreshWindowList(pMenu);
        UpdateCmdUI();
    });
    return pMenu;
}

void CMDIFrameWnd::InstallMenu(bool bWithDoc)
{
    const int nMenu = bWithDoc ? 1 : 0;
    if (nMenu == m_nMenuShown || m_menus[nMenu].empty())
        return;
    m_nMenuShown = nMenu;
    // Items of one id may read differently in the two menus ("O&pen Project...").
    for (const auto& [nID, text] : m_menuTexts[nMenu])
        GetCommandAction(nID)->setText(text);
    QMenuBar* pBar = menuBar();
    pBar->clear();
    for (QMenu* pMenu : m_menus[nMenu]) {
        RefreshRecentFiles(pMenu);
        pBar->addMenu(pMenu);
    }
}

void CMDIFrameWnd::RefreshRecentFiles(QMenu* pMenu)
{
    QAction* pPlaceholder = nullptr;
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->property(kMruPlaceholderProperty).toBool())
            pPlaceholder = pAction;
    }
    if (!pPlaceholder)
        return;
    for (UINT nID = ID_FILE_MRU_FILE1; nID <= ID_FILE_MRU_LAST; ++nID) {
        const auto it = m_actions.find(nID);
        if (it != m_actions.end())
            pMenu->removeAction(it->second);
    }
    CRecentFileList* pList = AfxGetApp() ? AfxGetApp()->GetRecentFileList() : nullptr;
    const int nCount = pList ? pList->GetCount() : 0;
    pPlaceholder->setVisible(nCount == 0);
    for (int i = 0; i < nCount; ++i) {
        QAction* pAction = GetCommandAction(ID_FILE_MRU_FILE1 + i);
        const QString path = pList->GetAt(i);
        const QString shown = path.size() > kRecentFileTextWidth
                                  ? QStringLiteral("...") + path.right(kRecentFileTextWidth)
                                  : path;
        pAction->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        pAction->setStatusTip(path);
        pMenu->insertAction(pPlaceholder, pAction);
    }
}

void CMDIFrameWnd::RefreshWindowList(QMenu* pMenu)
{
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->property("vesk.windowItem").toBool()) {
            pMenu->removeAction(pAction);
            pAction->deleteLater();
        }
    }
    const std::vector<CMDIChildWnd*> frames = MDIChildren();
    if (frames.empty())
        return;
    QAction* pSep = pMenu->addSeparator();
    pSep->setProperty("vesk.windowItem", true);
    CMDIChildWnd* pActive = MDIGetActive();
    int n = 0;
    for (CMDIChildWnd* pFrame : frames) {
        ++n;
        QAction* pItem =
            pMenu->addAction(QStringLiteral("&%1 %2").arg(n).arg(pFrame->windowTitle()));
        pItem->setProperty("vesk.windowItem", true);
        pItem->setCheckable(true);
        pItem->setChecked(pFrame == pActive);
        QPointer<CMDIChildWnd> target(pFrame);
        connect(pItem, &QAction::triggered, this, [target] {
            if (target)
                target->ActivateFrame();
        });
    }
}

void CMDIFrameWnd::TrackPopupMenu(const PopupDef& popup, const QPoint& globalPos)
{
    QMenu menu(this);
    for (const MenuItemDef& item : popup.items) {
        if (item.nID == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* pAction = menu.addAction(QString::fromUtf8(item.pszText));
        pAction->setProperty(kCmdIdProperty, item.nID);
        CCmdUI state(item.nID, pAction);
        if (!RouteCmdMsg(item.nID, &state))
            state.Enable(FALSE);
        const UINT nID = item.nID;
        connect(pAction, &QAction::triggered, this, [this, nID] { ExecuteCommand(nID); });
    }
    if (s_popupHook) {
        s_popupHook(&menu);
        return;
    }
    menu.exec(globalPos);
}

void CMDIFrameWnd::SetAccelerators(std::span<const AccelDef> accels)
{
    std::map<UINT, QList<QKeySequence>> keys;
    for (const AccelDef& accel : accels)
        keys[accel.nID].append(QKeySequence(accel.key));
    for (const auto& [nID, sequences] : keys)
        GetCommandAction(nID)->setShortcuts(sequences);
}

bool CMDIFrameWnd::CreateToolBar(UINT nID, std::span<const ToolbarButtonDef> buttons,
                                 const QSize& iconSize)
{
    m_pToolBar = addToolBar(QString());
    m_pToolBar->setObjectName(QStringLiteral("toolbar%1").arg(nID));
    m_pToolBar->setIconSize(iconSize);
    for (const ToolbarButtonDef& button : buttons) {
        if (button.nID == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        QAction* pAction = GetCommandAction(button.nID);
        const QIcon fallback(QString::fromUtf8(button.pszIconFile));
        pAction->setIcon(button.pszThemeIcon
                             ? QIcon::fromTheme(QString::fromUtf8(button.pszThemeIcon), fallback)
                             : fallback);
        m_pToolBar->addAction(pAction);
    }
    return true;
}

bool CMDIFrameWnd::CreateStatusBar(std::span<const UINT> indicators)
{
    QStatusBar* pBar = statusBar();
    m_indicators.assign(indicators.begin(), indicators.end());
    for (const UINT nID : indicators) {
        auto* pPane = new QLabel(pBar);
        if (nID == ID_SEPARATOR) {
            pPane->setText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
            pBar->addWidget(pPane, 1);
        } else {
            pPane->setText(AfxLoadString(nID));
            pPane->setFrameShape(QFrame::Panel);
            pPane->setFrameShadow(QFrame::Sunken);
            pPane->setAlignment(Qt::AlignCenter);
            pBar->addPermanentWidget(pPane);
        }
        m_statusPanes.push_back(pPane);
    }
    return true;
}

void CMDIFrameWnd::SetMessageText(const QString& text)
{
    if (!m_statusPanes.empty())
        m_statusPanes.front()->setText(text);
}

QString CMDIFrameWnd::GetMessageText() const
{
    return m_statusPanes.empty() ? QString() : m_statusPanes.front()->text();
}

QLabel* CMDIFrameWnd::GetStatusPane(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_statusPanes.size()))
        return nullptr;
    return m_statusPanes[nIndex];
}

int CMDIFrameWnd::GetStatusPaneIndex(UINT nID) const
{
    for (size_t i = 0; i < m_indicators.size(); ++i) {
        if (m_indicators[i] == nID)
            return static_cast<int>(i);
    }
    return -1;
}

// --- title -------------------------------------------------------------------------

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CDocument* pDoc = nullptr;
    CMDIChildWnd* pChild = MDIGetActive();
    if (pChild) {
        pChild->OnUpdateFrameTitle(bAddToTitle);
        pDoc = pChild->GetActiveDocument();
    }
    if (!pDoc)
        pDoc = GetActiveDocument();
    QString text = m_strTitle;
    if (bAddToTitle && pChild && pChild->isMaximized() && pDoc) {
        // A maximized editor's name goes in brackets, as the editor area itself puts it
        // (it then leaves the caption alone).
        text += QStringLiteral(" - [%1]").arg(pChild->windowTitle());
    } else if (bAddToTitle && pDoc) {
        text += QStringLiteral(" - ") + pDoc->GetTitle();
    }
    // Set again also when the caption was changed behind our back (the editor area
    // puts its own back when an editor is restored).
    if (text != m_strComposedTitle || windowTitle() != m_strShownTitle) {
        m_strComposedTitle = text;
        SetWindowText(text);
        m_strShownTitle = windowTitle();
    }
}

// --- framework commands ------------------------------------------------------------

void CMDIFrameWnd::OnViewToolbar()
{
    if (m_pToolBar)
        m_pToolBar->setVisible(!m_pToolBar->isVisible());
}

void CMDIFrameWnd::OnUpdateViewToolbar(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pToolBar != nullptr);
    pCmdUI->SetCheck(m_pToolBar && !m_pToolBar->isHidden());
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
    if (!pTemplate)
        return;
    if (CMDIChildWnd* pFrame = pTemplate->CreateNewFrame(pDoc)) {
        pTemplate->InitialUpdateFrame(pFrame, pDoc);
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
        pFrame->move(x, bottom - size.height());
        x += size.width();
    }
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
        if (pView->GetWnd() && pView->GetWnd()->isVisible())
            panes.push_back(pView->GetWnd());
    }
    if (CMDIChildWnd* pChild = MDIGetActive(); pChild && pChild->GetActiveView())
        panes.insert(panes.begin() + (panes.empty() ? 0 : 1), pChild->GetActiveView()->GetWnd());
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
        auto* pMessage = static_cast<CMessageEvent*>(event);
        if (pMessage->m_message == WM_CLOSE)
            OnClose();
        else
            OnMessage(pMessage->m_message, pMessage->m_wParam, pMessage->m_lParam);
        RequestUpdate();
        return true;
    }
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
        if (!pApp->SaveAllModified())
            return;
        pApp->CloseAllDocuments(FALSE);
    }
    DestroyWindow();
}

void CMDIFrameWnd::DestroyWindow()
{
    if (m_bDestroying)
        return;
    m_bDestroying = true;
    m_pIdleTimer->stop();
    m_pUpdateTimer->stop();
    hide();
    deleteLater();
    if (CWinApp* pApp = AfxGetApp())
        pApp->OnMainWindowDestroyed(this);
}
