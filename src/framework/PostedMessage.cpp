#include "PostedMessage.h"

#include <QCoreApplication>

CMessageEvent::CMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
    : QEvent(EventType()), m_message(message), m_wParam(wParam), m_lParam(lParam)
{
}

QEvent::Type CMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void AfxPostMessage(QObject* pTarget, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (pTarget)
        QCoreApplication::postEvent(pTarget, new CMessageEvent(message, wParam, lParam));
}
