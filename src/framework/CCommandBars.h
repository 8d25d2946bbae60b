#pragma once

// The command bars of a main window, made from the resource tables: one QAction per
// command id shared by the menus, the toolbar and the keys; the two menu bars (without
// and with an editor), with the recent files and the window list filled in as they
// open; context menus; the status bar's panes; and the update pass, which asks every
// command's update handler along the frame's route whenever state may have changed.

#include "ResourceTypes.h"
#include "Types.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class CMDIFrameWnd;
class QAction;
class QLabel;
class QMenu;
class QPoint;
class QSize;
class QTimer;
class QToolBar;

class CCommandBars : public QObject
{
    Q_OBJECT
public:
    explicit CCommandBars(CMDIFrameWnd* pFrame);

    // Building blocks of the frame's creation.
    void SetMenus(const MenuDef& menuNoDoc, const MenuDef& menuWithDoc);
    void SetAccelerators(std::span<const AccelDef> accels);
    bool CreateToolBar(UINT nID, std::span<const ToolbarButtonDef> buttons, const QSize& iconSize);
    bool CreateStatusBar(std::span<const UINT> indicators);

    // The action of a command, made on first use; running it goes through the routing.
    QAction* GetCommandAction(UINT nID);
    QToolBar* GetToolBar() const { return m_pToolBar; }

    // Runs the update handlers of every command now.
    void UpdateCmdUI();
    // Asks for an update pass soon (coalesced).
    void RequestUpdate();
    // No update pass any more: the frame is going.
    void Stop();
    // The idle pass (for state that changes without telling anyone) runs only while the
    // frame is the active window; coming back brings everything up to date at once.
    void OnFrameActivationChanged(bool bActive);
    bool IsIdlePassRunning() const;

    // A context menu from a popup of the resources, its items enabled by the update
    // handlers; the chosen command goes through the routing.
    void TrackPopupMenu(const PopupDef& popup, const QPoint& globalPos);
    // Tests look at a context menu instead of running it.
    static std::function<void(QMenu*)> s_popupHook;

    // Status bar.
    void SetMessageText(const QString& text);
    QString GetMessageText() const;
    QLabel* GetStatusPane(int nIndex) const;
    int GetStatusPaneIndex(UINT nID) const;

private:
    void NamePane(size_t nIndex);
    void InstallMenu(bool bWithDoc);
    QMenu* BuildSharedPopup(const PopupDef& popup);
    void RefreshRecentFiles(QMenu* pMenu);
    void RefreshWindowList(QMenu* pMenu);

    CMDIFrameWnd* m_pFrame;
    std::map<UINT, QAction*> m_actions;
    std::map<UINT, QString> m_menuTexts[2];
    std::vector<QMenu*> m_menus[2];
    int m_nMenuShown = -1;
    QToolBar* m_pToolBar = nullptr;
    std::vector<QLabel*> m_statusPanes;
    std::vector<UINT> m_indicators;
    QTimer* m_pUpdateTimer = nullptr;
    QTimer* m_pIdleTimer = nullptr;
    bool m_bStopped = false;
};
