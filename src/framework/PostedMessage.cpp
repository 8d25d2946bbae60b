/*
 * Wraps a window message in a Qt event and queues it for its target; the release store before
 * posting pairs with the acquire load in Received.
 */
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

const CMessageEvent* CMessageEvent::Received(QEvent* event)
{
    // The cast is unchecked, so the caller must have compared the event's type with EventType()
    // first.
    const auto* pMessage = static_cast<CMessageEvent*>(event);
    (void)pMessage->m_bPosted.load(std::memory_order_acquire);
    return pMessage;
}

void AfxPostMessage(QObject* pTarget, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!pTarget)
        return;
    auto* pEvent = new CMessageEvent(message, wParam, lParam);
    pEvent->m_bPosted.store(true, std::memory_order_release);
    // The queue owns the event from here on; it must come from the heap and not be touched again.
    QCoreApplication::postEvent(pTarget, pEvent);
}
