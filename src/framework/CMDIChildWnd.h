#pragma once

// A frame in the main window's editor area, around one view.

#include "CFrameWnd.h"

#include <QMdiSubWindow>

class CMDIChildWnd : public QMdiSubWindow, public CFrameWnd
{
    Q_OBJECT
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    QWidget* GetFrameWidget() override { return this; }
    CView* GetActiveView() const override { return m_pView; }
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;

    // Takes the view's widget as the frame's contents.
    void SetView(CView* pView);

    // Closes the frame now: its view leaves the document and the registry of open
    // views at once; the widgets go when control returns to the event loop.
    void DestroyWindow();
    bool IsDestroying() const { return m_bDestroying; }

protected:
    // The frame's close box: the document's save question when this is its last frame.
    virtual void OnClose();
    // After every size or state change (maximize, restore, minimize included).
    virtual void OnSize();

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CView* m_pView = nullptr;
    bool m_bDestroying = false;
};
