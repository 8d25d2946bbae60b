#include "CMDIClientWnd.h"

#include "framework/CMDIFrameWnd.h"
#include "framework/CWinApp.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <algorithm>

CMDIClientWnd::CMDIClientWnd(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("mdiclient"));
    PaintBackground();
}

void CMDIClientWnd::PaintBackground()
{
    // The colour of a document window, not the usual darker workspace colour.
    setBackground(palette().brush(QPalette::Base));
}

void CMDIClientWnd::changeEvent(QEvent* event)
{
    QMdiArea::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        PaintBackground();
}

void CMDIClientWnd::KeepFramesInside()
{
    // A frame that would reach past the area's edges after it shrank (the output pane
    // shown, the main window made smaller) moves back in, and is made smaller when it
    // no longer fits: its lower part and its borders stay where the mouse reaches them.
    const QRect area = viewport()->rect();
    for (QMdiSubWindow* pFrame : subWindowList()) {
        if (pFrame->isHidden() || pFrame->isMinimized() || pFrame->isMaximized())
            continue;
        QRect frame = pFrame->geometry();
        const QSize least = pFrame->minimumSizeHint().expandedTo(pFrame->minimumSize());
        frame.setWidth(std::max(std::min(frame.width(), area.width()), least.width()));
        frame.setHeight(std::max(std::min(frame.height(), area.height()), least.height()));
        frame.moveLeft(std::max(0, std::min(frame.left(), area.width() - frame.width())));
        frame.moveTop(std::max(0, std::min(frame.top(), area.height() - frame.height())));
        if (frame != pFrame->geometry())
            pFrame->setGeometry(frame);
    }
}

void CMDIClientWnd::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    KeepFramesInside();
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->GetMainFrame())
        pApp->GetMainFrame()->OnWindowArrange();
}
