/*
 * Lets the bar above the output pane go dead and come back. Qt calls createHandle for each bar and
 * gets a CRowBarHandle, which asks the splitter at every event whether the bar is shown.
 * ShowRowBar changes that flag together with the bar's width and cursor.
 */
#include "CMainSplitWnd.h"

#include <QMouseEvent>

namespace
{
// The bar above a hidden output pane: no sizing cursor, and nothing to drag.
class CRowBarHandle : public QSplitterHandle
{
public:
    CRowBarHandle(Qt::Orientation orientation, CMainSplitWnd* parent)
        : QSplitterHandle(orientation, parent), m_pSplitter(parent)
    {
    }

protected:
    bool event(QEvent* event) override
    {
        if (!m_pSplitter->IsRowBarShown()) {
            // Returning true ends the event here. The base class never sees the press, so no drag
            // can begin.
            switch (event->type()) {
            case QEvent::Enter:
            case QEvent::HoverEnter:
            case QEvent::HoverMove:
            case QEvent::MouseMove:
                setCursor(Qt::ArrowCursor);
                return true;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::Enter || event->type() == QEvent::HoverEnter) {
            setCursor(orientation() == Qt::Vertical ? Qt::SplitVCursor : Qt::SplitHCursor);
        }
        return QSplitterHandle::event(event);
    }

private:
    CMainSplitWnd* m_pSplitter;
};
} // namespace

CMainSplitWnd::CMainSplitWnd(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    m_cySavedGap = handleWidth();
}

QSplitterHandle* CMainSplitWnd::createHandle()
{
    return new CRowBarHandle(orientation(), this);
}

void CMainSplitWnd::ShowRowBar(bool bShow)
{
    if (!bShow) {
        // A second hide in a row must not save the width of 1. From a width of 5, hiding saves 5,
        // hiding again keeps it, and showing brings 5 back.
        if (handleWidth() != 1)
            m_cySavedGap = handleWidth();
        setHandleWidth(1);
        m_bRowBarShown = false;
        for (int i = 0; i < count(); ++i)
            handle(i)->setCursor(Qt::ArrowCursor);
    } else {
        m_bRowBarShown = true;
        setHandleWidth(m_cySavedGap);
        // The cursor is set directly because a pointer already resting on the bar causes no new
        // enter event.
        for (int i = 0; i < count(); ++i)
            handle(i)->setCursor(Qt::SplitVCursor);
    }
}
