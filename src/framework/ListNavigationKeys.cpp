#include "ListNavigationKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

bool ForwardListNavigationKey(QEvent* pEvent, QWidget* pList)
{
    if (pEvent->type() != QEvent::KeyPress)
        return false;
    const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
    if (nKey != Qt::Key_Down && nKey != Qt::Key_Up && nKey != Qt::Key_PageDown &&
        nKey != Qt::Key_PageUp)
        return false;
    QCoreApplication::sendEvent(pList, pEvent);
    return true;
}
