#pragma once

// The main window of a multiple-document application: menus, keys, toolbar and status
// bar made from the resource tables, one QAction per command id, command routing and the
// update pass, the editor area, its own active view and posted messages.
//
// Route of a command: the active editor's view, then its document; then this frame's
// own active view (the pane that was clicked last) and its document; then the frame;
// then the application.

#include "CFrameWnd.h"
#include "ResourceTypes.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class CMDIChildWnd;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

class CMDIFrameWnd : public QMainWindow, public CFrameWnd
{
    Q_OBJECT
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // CFrameWnd
    QWidget* GetFrameWidget() override { return this; }
    CView* GetActiveView() const override;
    CDocument* GetActiveDocument() const override;
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    void SetActiveView(CView* pView);
    // A view that lies directly in the frame (not in an editor frame): clicking into it
    // makes it the frame's active view.
    void RegisterPaneView(CView* pView);

    // The editor area.
    QMdiArea* MDIClient() const { return m_hWndMDIClient; }
    CMDIChildWnd* MDIGetActive() const;
    void AddMDIChild(CMDIChildWnd* pFrame);
    std::vector<CMDIChildWnd*> MDIChildren() const;

    // Commands.
    BOOL RouteCmdMsg(UINT nID, CCmdUI* pCmdUI);
    void ExecuteCommand(UINT nID);
    QAction* GetCommandAction(UINT nID);
    // Runs the update handlers of every command now.
    void UpdateCmdUI();
    // Asks for an update pass soon (coalesced).
    void RequestUpdate();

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

    QString m_strTitle;

    BOOL OnCmdMsg(UINT nID, CCmdUI* pCmdUI) override;

    // Framework commands of the frame.
    void OnViewToolbar();
    void OnUpdateViewToolbar(CCmdUI* pCmdUI);
    void OnViewStatusBar();
    void OnUpdateViewStatusBar(CCmdUI* pCmdUI);
    void OnWindowNew();
    void OnWindowCascade();
    void OnWindowTile();
    void OnWindowArrange();
    void OnUpdateMDIWindowCmd(CCmdUI* pCmdUI);
    void OnAppExit();
    void OnHelp();
    void OnContextHelp();
    void OnHelpFinder();
    void OnNextPane();
    void OnPrevPane();

protected:
    // Building blocks for the derived frame's creation.
    void SetMenus(const MenuDef& menuNoDoc, const MenuDef& menuWithDoc);
    void SetAccelerators(std::span<const AccelDef> accels);
    bool CreateToolBar(UINT nID, std::span<const ToolbarButtonDef> buttons, const QSize& iconSize);
    bool CreateStatusBar(std::span<const UINT> indicators);
    void SetMDIClient(QMdiArea* pClient);

    // The window's messages; WM_CLOSE is OnClose.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The framework's close: asks about modified documents, closes them, destroys the
    // window.
    virtual void OnClose();
    void DestroyWindow();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QToolBar* m_pToolBar = nullptr;
    std::vector<QLabel*> m_statusPanes;
    std::vector<UINT> m_indicators;

private:
    void InstallMenu(bool bWithDoc);
    QMenu* BuildSharedPopup(const PopupDef& popup, QWidget* parent);
    void RefreshRecentFiles(QMenu* pMenu);
    void RefreshWindowList(QMenu* pMenu);
    void OnFocusChanged(QWidget* old, QWidget* now);
    void OnSubWindowActivated(QMdiSubWindow* pWindow);
    void FocusPane(int nStep);

    QMdiArea* m_hWndMDIClient = nullptr;
    CView* m_pActiveView = nullptr;
    std::vector<CView*> m_paneViews;
    std::map<UINT, QAction*> m_actions;
    std::map<UINT, QString> m_menuTexts[2];
    std::vector<QMenu*> m_menus[2];
    int m_nMenuShown = -1;
    QTimer* m_pUpdateTimer = nullptr;
    QTimer* m_pIdleTimer = nullptr;
    bool m_bDestroying = false;
    QString m_strComposedTitle;
    QString m_strShownTitle;
};
