/*
 * Pushes and pops Qt's stacked override cursor; calls must pair up.
 */
#include "CCmdTarget.h"

#include <QApplication>
#include <QCursor>

void CCmdTarget::BeginWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CCmdTarget::EndWaitCursor()
{
    QApplication::restoreOverrideCursor();
}
