#include "CCommandBars.h"

#include "CCmdUI.h"
#include "CKeyboardIndicators.h"
#include "CMDIChildWnd.h"
#include "CMDIFrameWnd.h"
#include "CRecentFileList.h"
#include "CWinApp.h"
#include "FrameworkIds.h"
#include "Pictures.h"
#include "StringTable.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

std::function<void(QMenu*)> CCommandBars::s_popupHook;

namespace
{
constexpr int kIdleUpdateMs = 300;
constexpr int kRecentFileTextWidth = 60; // characters shown of a recent file's path
const char* const kCmdIdProperty = "vesk.cmdId";
const char* const kMruPlaceholderProperty = "vesk.mruPlaceholder";
const char* const kWindowItemProperty = "vesk.windowItem";

// A menu item's text without the shortcut after its tab: the item shows the shortcut of
// its command, and a screen reader reads that as the shortcut, not as part of the name.
QString WithoutShortcut(const QString& text)
{
    return text.section(QLatin1Char('\t'), 0, 0);
}

// What a status pane is called when it shows nothing, and a lock pane when its lock is on.
QString QuietPaneName(UINT nID)
{
    switch (nID) {
    case ID_SEPARATOR:
        return QStringLiteral("Messages");
    case ID_INDICATOR_CAPS:
        return QStringLiteral("Caps Lock off");
    case ID_INDICATOR_NUM:
        return QStringLiteral("Num Lock off");
    case ID_INDICATOR_SCRL:
        return QStringLiteral("Scroll Lock off");
    default:
        return AfxLoadString(nID);
    }
}
QString LockOnName(UINT nID)
{
    QString name = QuietPaneName(nID);
    return name.replace(QLatin1String(" off"), QLatin1String(" on"));
}

// A file name or a window's title in a menu item: its '&' shows, it is not a mnemonic.
QString MenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

CCommandBars::CCommandBars(CMDIFrameWnd* pFrame) : QObject(pFrame), m_pFrame(pFrame)
{
    m_pUpdateTimer = new QTimer(this);
    m_pUpdateTimer->setSingleShot(true);
    // A zero-delay single shot gathers requests: several made before control returns to the event
    // loop lead to one pass.
    m_pUpdateTimer->setInterval(0);
    connect(m_pUpdateTimer, &QTimer::timeout, this, &CCommandBars::UpdateCmdUI);
    // The idle pass: state that changes without telling anyone still shows soon.
    m_pIdleTimer = new QTimer(this);
    m_pIdleTimer->setInterval(kIdleUpdateMs);
    connect(m_pIdleTimer, &QTimer::timeout, this, &CCommandBars::UpdateCmdUI);
    // A frame that is active already may send no activation change, so the idle timer is started
    // from here.
    OnFrameActivationChanged(pFrame->isActiveWindow());
}

// --- actions and the update pass ---------------------------------------------------

QAction* CCommandBars::GetCommandAction(UINT nID)
{
    const auto it = m_actions.find(nID);
    if (it != m_actions.end())
        return it->second;
    auto* pAction = new QAction(m_pFrame);
    pAction->setProperty(kCmdIdProperty, nID);
    const QString prompt = AfxLoadString(nID);
    pAction->setText(
        WithoutShortcut(AfxTipPart(prompt).isEmpty() ? AfxPromptPart(prompt) : AfxTipPart(prompt)));
    pAction->setStatusTip(AfxPromptPart(prompt));
    if (!AfxTipPart(prompt).isEmpty())
        pAction->setToolTip(AfxTipPart(prompt));
    pAction->setShortcutContext(Qt::WindowShortcut);
    connect(pAction, &QAction::triggered, m_pFrame,
            [pFrame = m_pFrame, nID] { pFrame->ExecuteCommand(nID); });
    m_pFrame->addAction(pAction); // keys work whichever menu is shown
    m_actions[nID] = pAction;
    return pAction;
}

void CCommandBars::UpdateCmdUI()
{
    if (m_bStopped)
        return;
    InstallMenu(m_pFrame->MDIGetActive() != nullptr);
    for (const auto& [nID, pAction] : m_actions) {
        CCmdUI state(nID, pAction);
        if (!m_pFrame->RouteCmdMsg(nID, &state))
            state.Enable(FALSE);
    }
    // The lock panes show their text while the lock is on, and nothing where the
    // keyboard's indicators cannot be read.
    const std::optional<KeyboardLocks> locks = CKeyboardIndicators::Read();
    for (size_t i = 0; i < m_statusPanes.size() && i < m_indicators.size(); ++i) {
        const UINT nID = m_indicators[i];
        if (nID == ID_SEPARATOR)
            continue;
        if (nID == ID_INDICATOR_CAPS || nID == ID_INDICATOR_NUM || nID == ID_INDICATOR_SCRL) {
            const bool bOn = locks && (nID == ID_INDICATOR_CAPS  ? locks->bCaps
                                       : nID == ID_INDICATOR_NUM ? locks->bNum
                                                                 : locks->bScroll);
            m_statusPanes[i]->setText(bOn ? AfxLoadString(nID) : QString());
            NamePane(i);
            continue;
        }
        CCmdUI state(nID, nullptr, m_statusPanes[i]);
        if (!m_pFrame->RouteCmdMsg(nID, &state))
            state.Enable(FALSE);
        NamePane(i);
    }
    m_pFrame->OnUpdateFrameTitle(TRUE);
}

void CCommandBars::NamePane(size_t nIndex)
{
    // A pane is read by its text; one that shows nothing, or only an abbreviation of a
    // lock, by what it is for.
    QLabel* pPane = m_statusPanes[nIndex];
    const UINT nID = nIndex < m_indicators.size() ? m_indicators[nIndex] : ID_SEPARATOR;
    const bool bLock =
        nID == ID_INDICATOR_CAPS || nID == ID_INDICATOR_NUM || nID == ID_INDICATOR_SCRL;
    const QString name = pPane->text().isEmpty() ? QuietPaneName(nID)
                         : bLock                 ? LockOnName(nID)
                                                 : QString();
    if (pPane->accessibleName() != name)
        pPane->setAccessibleName(name);
}

void CCommandBars::RequestUpdate()
{
    if (!m_bStopped)
        m_pUpdateTimer->start();
}

void CCommandBars::Stop()
{
    // Nothing here clears the flag again, so later requests and activations have no effect.
    m_bStopped = true;
    m_pIdleTimer->stop();
    m_pUpdateTimer->stop();
}

void CCommandBars::OnFrameActivationChanged(bool bActive)
{
    if (m_bStopped)
        return;
    if (!bActive) {
        // Only the repeating pass stops; a single pass already requested still runs while the
        // frame is inactive.
        m_pIdleTimer->stop();
        return;
    }
    // Starting a running timer again would put off its next pass.
    if (!m_pIdleTimer->isActive())
        m_pIdleTimer->start();
    RequestUpdate();
}

bool CCommandBars::IsIdlePassRunning() const
{
    return m_pIdleTimer->isActive();
}

// --- menus -------------------------------------------------------------------------

void CCommandBars::SetMenus(const MenuDef& menuNoDoc, const MenuDef& menuWithDoc)
{
    const MenuDef* defs[2] = {&menuNoDoc, &menuWithDoc};
    for (int i = 0; i < 2; ++i) {
        for (const PopupDef& popup : defs[i]->popups) {
            for (const MenuItemDef& item : popup.items) {
                if (item.nID != 0 && item.pszText)
                    m_menuTexts[i][item.nID] = WithoutShortcut(QString::fromUtf8(item.pszText));
            }
        }
        for (const PopupDef& popup : defs[i]->popups)
            m_menus[i].push_back(BuildSharedPopup(popup));
    }
    m_nMenuShown = -1;
    InstallMenu(false);
}

QMenu* CCommandBars::BuildSharedPopup(const PopupDef& popup)
{
    auto* pMenu = new QMenu(QString::fromUtf8(popup.pszText), m_pFrame);
    // The popup is read by the name of its menu ("File"), as its item in the bar is.
    pMenu->setWindowTitle(QString::fromUtf8(popup.pszText).remove(QLatin1Char('&')));
    bool bWindowMenu = false;
    bool bFileMenu = false;
    for (const MenuItemDef& item : popup.items) {
        if (item.nID == 0) {
            pMenu->addSeparator();
            continue;
        }
        if (item.nID == ID_FILE_MRU_FILE1) {
            // Replaced by the recent files whenever the menu opens.
            QAction* pPlaceholder =
                pMenu->addAction(WithoutShortcut(QString::fromUtf8(item.pszText)));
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

void CCommandBars::InstallMenu(bool bWithDoc)
{
    const int nMenu = bWithDoc ? 1 : 0;
    // Every update pass comes through here, and the bar is rebuilt only on a change. A menu
    // without popups leaves the present one in place.
    if (nMenu == m_nMenuShown || m_menus[nMenu].empty())
        return;
    m_nMenuShown = nMenu;
    // Items of one id may read differently in the two menus ("O&pen Project...").
    for (const auto& [nID, text] : m_menuTexts[nMenu])
        GetCommandAction(nID)->setText(text);
    QMenuBar* pBar = m_pFrame->menuBar();
    // Takes the popups off the bar without deleting them: the frame owns them, and they return
    // when the menus change over again.
    pBar->clear();
    for (QMenu* pMenu : m_menus[nMenu]) {
        // Must follow the setting of the texts. Those can include the placeholder's text under
        // ID_FILE_MRU_FILE1, which would otherwise stay on the action of the first recent file.
        RefreshRecentFiles(pMenu);
        pBar->addMenu(pMenu);
    }
}

void CCommandBars::RefreshRecentFiles(QMenu* pMenu)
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
        pAction->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(MenuText(shown)));
        pAction->setStatusTip(path);
        pMenu->insertAction(pPlaceholder, pAction);
    }
}

void CCommandBars::RefreshWindowList(QMenu* pMenu)
{
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->property(kWindowItemProperty).toBool()) {
            pMenu->removeAction(pAction);
            pAction->deleteLater();
        }
    }
    const std::vector<CMDIChildWnd*> frames = m_pFrame->MDIChildren();
    if (frames.empty())
        return;
    QAction* pSep = pMenu->addSeparator();
    pSep->setProperty(kWindowItemProperty, true);
    CMDIChildWnd* pActive = m_pFrame->MDIGetActive();
    int n = 0;
    for (CMDIChildWnd* pFrame : frames) {
        ++n;
        QAction* pItem =
            pMenu->addAction(QStringLiteral("&%1 %2").arg(n).arg(MenuText(pFrame->windowTitle())));
        pItem->setProperty(kWindowItemProperty, true);
        pItem->setCheckable(true);
        pItem->setChecked(pFrame == pActive);
        QPointer<CMDIChildWnd> target(pFrame);
        connect(pItem, &QAction::triggered, this, [target] {
            if (target)
                target->ActivateFrame();
        });
    }
}

void CCommandBars::TrackPopupMenu(const PopupDef& popup, const QPoint& globalPos)
{
    QMenu menu(m_pFrame);
    for (const MenuItemDef& item : popup.items) {
        if (item.nID == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* pAction = menu.addAction(WithoutShortcut(QString::fromUtf8(item.pszText)));
        pAction->setProperty(kCmdIdProperty, item.nID);
        // The command's keys, or the key the text names, shown beside the item; they work
        // in the menu alone.
        QList<QKeySequence> keys = GetCommandAction(item.nID)->shortcuts();
        if (keys.isEmpty()) {
            const QKeySequence named(QString::fromUtf8(item.pszText).section(QLatin1Char('\t'), 1),
                                     QKeySequence::PortableText);
            if (!named.isEmpty() && named[0].key() != Qt::Key_unknown)
                keys.append(named);
        }
        pAction->setShortcuts(keys);
        pAction->setShortcutContext(Qt::WidgetShortcut);
        CCmdUI state(item.nID, pAction);
        if (!m_pFrame->RouteCmdMsg(item.nID, &state))
            state.Enable(FALSE);
        const UINT nID = item.nID;
        connect(pAction, &QAction::triggered, m_pFrame,
                [pFrame = m_pFrame, nID] { pFrame->ExecuteCommand(nID); });
    }
    if (s_popupHook) {
        s_popupHook(&menu);
        return;
    }
    menu.exec(globalPos);
}

// --- keys and toolbar ----------------------------------------------------------------

void CCommandBars::SetAccelerators(std::span<const AccelDef> accels)
{
    // setShortcuts replaces an action's whole list, so the keys are gathered by id first. Two rows
    // for one id then both work.
    std::map<UINT, QList<QKeySequence>> keys;
    for (const AccelDef& accel : accels)
        keys[accel.nID].append(QKeySequence(accel.key));
    for (const auto& [nID, sequences] : keys)
        GetCommandAction(nID)->setShortcuts(sequences);
}

bool CCommandBars::CreateToolBar(UINT nID, std::span<const ToolbarButtonDef> buttons,
                                 const QSize& iconSize)
{
    m_pToolBar = m_pFrame->addToolBar(QStringLiteral("Toolbar"));
    m_pToolBar->setObjectName(QStringLiteral("toolbar%1").arg(nID));
    m_pToolBar->setIconSize(iconSize);
    for (const ToolbarButtonDef& button : buttons) {
        if (button.nID == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        QAction* pAction = GetCommandAction(button.nID);
        const QIcon fallback = AfxLoadIcon(QString::fromUtf8(button.pszIconFile));
        pAction->setIcon(button.pszThemeIcon
                             ? QIcon::fromTheme(QString::fromUtf8(button.pszThemeIcon), fallback)
                             : fallback);
        m_pToolBar->addAction(pAction);
    }
    // The button that shows the buttons a narrow window leaves out is Qt's own, unnamed.
    for (QToolButton* pButton : m_pToolBar->findChildren<QToolButton*>()) {
        if (pButton->inherits("QToolBarExtension"))
            pButton->setAccessibleName(QStringLiteral("More Buttons"));
    }
    return true;
}

// --- status bar --------------------------------------------------------------------

bool CCommandBars::CreateStatusBar(std::span<const UINT> indicators)
{
    QStatusBar* pBar = m_pFrame->statusBar();
    pBar->setAccessibleName(QStringLiteral("Status Bar"));
    m_indicators.assign(indicators.begin(), indicators.end());
    for (const UINT nID : indicators) {
        auto* pPane = new QLabel(pBar);
        if (nID == ID_SEPARATOR) {
            pPane->setText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
            pBar->addWidget(pPane, 1);
        } else {
            pPane->setText(AfxLoadString(nID));
            // A pane keeps the room of its first text when it goes blank.
            pPane->setMinimumWidth(pPane->sizeHint().width());
            pPane->setFrameShape(QFrame::Panel);
            pPane->setFrameShadow(QFrame::Sunken);
            pPane->setAlignment(Qt::AlignCenter);
            pBar->addPermanentWidget(pPane);
        }
        m_statusPanes.push_back(pPane);
        NamePane(m_statusPanes.size() - 1);
    }
    return true;
}

void CCommandBars::SetMessageText(const QString& text)
{
    if (!m_statusPanes.empty()) {
        m_statusPanes.front()->setText(text);
        NamePane(0);
    }
}

QString CCommandBars::GetMessageText() const
{
    return m_statusPanes.empty() ? QString() : m_statusPanes.front()->text();
}

QLabel* CCommandBars::GetStatusPane(int nIndex) const
{
    // The -1 that GetStatusPaneIndex returns for an unknown id gives null here.
    if (nIndex < 0 || nIndex >= static_cast<int>(m_statusPanes.size()))
        return nullptr;
    return m_statusPanes[nIndex];
}

int CCommandBars::GetStatusPaneIndex(UINT nID) const
{
    // With an id listed more than once, such as a second separator, the first pane is the one
    // found.
    for (size_t i = 0; i < m_indicators.size(); ++i) {
        if (m_indicators[i] == nID)
            return static_cast<int>(i);
    }
    return -1;
}
