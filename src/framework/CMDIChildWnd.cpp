#include "CMDIChildWnd.h"

#include "CDocument.h"
#include "CView.h"
#include "CWinApp.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>

CMDIChildWnd::CMDIChildWnd()
{
    // The window menu's Close would claim Ctrl+F4 and Ctrl+W for itself: the keys belong
    // to the main window's command, which asks the same question before closing.
    if (QMenu* pMenu = systemMenu()) {
        for (QAction* pAction : pMenu->actions())
            pAction->setShortcuts({});
    }
}

CMDIChildWnd::~CMDIChildWnd()
{
    if (m_pView && !m_bDestroying) {
        m_pView->OnDestroyView();
        m_pView->DetachFromDocument();
    }
}

void CMDIChildWnd::SetView(CView* pView)
{
    m_pView = pView;
    setWidget(pView->GetWnd());
}

void CMDIChildWnd::ActivateFrame(int)
{
    if (isMinimized())
        showNormal();
    else
        show();
    if (QMdiArea* area = mdiArea())
        area->setActiveSubWindow(this);
    if (m_pView && m_pView->GetWnd())
        m_pView->GetWnd()->setFocus();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL)
{
    CDocument* pDoc = GetActiveDocument();
    if (!pDoc)
        return;
    QString title = pDoc->GetTitle();
    const auto& views = pDoc->GetViews();
    if (views.size() > 1) {
        // Several windows on one document are told apart by a number.
        for (size_t i = 0; i < views.size(); ++i) {
            if (views[i] == m_pView)
                title += QStringLiteral(":%1").arg(i + 1);
        }
    }
    setWindowTitle(title);
}

void CMDIChildWnd::DestroyWindow()
{
    if (m_bDestroying)
        return;
    m_bDestroying = true;
    CView* pView = m_pView;
    if (pView) {
        pView->OnDestroyView();
        pView->DetachFromDocument();
    }
    // Not close(): this may run inside the frame's own close event.
    if (QMdiArea* area = mdiArea()) {
        // The window in use before this one comes to the front, not the area's next one
        // in the order the windows were made.
        if (area->activeSubWindow() == this) {
            const QList<QMdiSubWindow*> used =
                area->subWindowList(QMdiArea::ActivationHistoryOrder);
            for (auto it = used.crbegin(); it != used.crend(); ++it) {
                if (*it != this && (*it)->isVisible()) {
                    area->setActiveSubWindow(*it);
                    break;
                }
            }
        }
        area->removeSubWindow(this);
    }
    hide();
    deleteLater();
    CWinApp::RequestIdleUpdate();
}

void CMDIChildWnd::OnClose()
{
    CDocument* pDoc = GetActiveDocument();
    if (pDoc && pDoc->GetViews().size() == 1) {
        // The last window of the document closes the document.
        if (!pDoc->SaveModified())
            return;
        pDoc->OnCloseDocument();
        return;
    }
    DestroyWindow();
}

void CMDIChildWnd::OnSize() {}

void CMDIChildWnd::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_bDestroying)
        return;
    OnClose();
}

void CMDIChildWnd::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    OnSize();
}

void CMDIChildWnd::changeEvent(QEvent* event)
{
    QMdiSubWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        OnSize();
}
