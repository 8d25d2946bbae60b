#pragma once

// The main window of a multiple-document application: the editor area, command routing,
// its own active view, the caption, posted messages and closing. Its menus, keys,
// toolbar, status bar and the update pass are its command bars (CCommandBars).
//
// Route of a command: the active editor's view, then its document; then this frame's
// own active view (the pane that was clicked last) and its document; then the command
// targets of the subsystems, in the order they were registered; then the frame; then
// the application.

#include "CCommandBars.h"
#include "CFrameWnd.h"

#include <QMainWindow>
#include <vector>

class CMDIChildWnd;
class CPaneArea;
class QLabel;
class QMdiArea;
class QMdiSubWindow;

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
    // A subsystem's commands: its table of rows, handlers and update handlers, asked
    // after the active views and their documents. The frame does not own the target;
    // one that goes before the frame is unregistered first.
    void RegisterCommandTarget(CCmdTarget* pTarget);
    void UnregisterCommandTarget(CCmdTarget* pTarget);

    // The panes area below the editors. A pane is added with the title of its tab (a
    // pane that is a view becomes a pane view, as RegisterPaneView makes it); ShowPane
    // brings the area into view, as showing the output does, and the pane to the front.
    CPaneArea* PaneArea() const { return m_pPaneArea; }
    void AddPane(QWidget* pPane, const QString& title);
    void ShowPane(QWidget* pPane);

    // The editor area.
    QMdiArea* MDIClient() const { return m_hWndMDIClient; }
    CMDIChildWnd* MDIGetActive() const;
    void AddMDIChild(CMDIChildWnd* pFrame);
    std::vector<CMDIChildWnd*> MDIChildren() const;

    // Commands.
    BOOL RouteCmdMsg(UINT nID, CCmdUI* pCmdUI);
    void ExecuteCommand(UINT nID);

    // The command bars, and what the rest of the system asks of them.
    CCommandBars& CommandBars() { return *m_pCommandBars; }
    QAction* GetCommandAction(UINT nID) { return m_pCommandBars->GetCommandAction(nID); }
    void UpdateCmdUI() { m_pCommandBars->UpdateCmdUI(); }
    void RequestUpdate() { m_pCommandBars->RequestUpdate(); }
    void TrackPopupMenu(const PopupDef& popup, const QPoint& globalPos)
    {
        m_pCommandBars->TrackPopupMenu(popup, globalPos);
    }
    void SetMessageText(const QString& text) { m_pCommandBars->SetMessageText(text); }
    QString GetMessageText() const { return m_pCommandBars->GetMessageText(); }
    QLabel* GetStatusPane(int nIndex) const { return m_pCommandBars->GetStatusPane(nIndex); }
    int GetStatusPaneIndex(UINT nID) const { return m_pCommandBars->GetStatusPaneIndex(nID); }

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
    void OnMDIClose();
    void OnMDINext();
    void OnMDIPrev();
    void OnAppExit();
    void OnHelp();
    void OnContextHelp();
    void OnHelpFinder();
    void OnNextPane();
    void OnPrevPane();

protected:
    void SetMDIClient(QMdiArea* pClient);
    void SetPaneArea(CPaneArea* pArea) { m_pPaneArea = pArea; }
    // Brings the panes area into view when it is hidden.
    virtual void ShowPaneArea() {}

    // The window's messages; WM_CLOSE is OnClose.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The framework's close: asks about modified documents, closes them, destroys the
    // window.
    virtual void OnClose();
    void DestroyWindow();

    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnFocusChanged(QWidget* old, QWidget* now);
    void OnSubWindowActivated(QMdiSubWindow* pWindow);
    void FocusPane(int nStep);

    QMdiArea* m_hWndMDIClient = nullptr;
    CView* m_pActiveView = nullptr;
    std::vector<CView*> m_paneViews;
    std::vector<CCmdTarget*> m_commandTargets;
    CPaneArea* m_pPaneArea = nullptr;
    CCommandBars* m_pCommandBars = nullptr;
    bool m_bDestroying = false;
    QString m_strComposedTitle;
    QString m_strShownTitle;
};
