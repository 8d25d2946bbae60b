#include "CMDIClientWnd.h"

#include "framework/CMDIFrameWnd.h"
#include "framework/CWinApp.h"

#include <QEvent>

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

void CMDIClientWnd::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->GetMainFrame())
        pApp->GetMainFrame()->OnWindowArrange();
}
