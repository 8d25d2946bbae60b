#pragma once

// Window messages posted to a window's queue, as Qt events. Posting is safe from any
// thread; the message is handled on the window's (the user-interface) thread, in the
// order of posting.

#include "Types.h"

#include <QEvent>
#include <atomic>

class QObject;

class CMessageEvent : public QEvent
{
public:
    CMessageEvent(UINT message, WPARAM wParam, LPARAM lParam);
    static QEvent::Type EventType();
    // The message of an event of EventType() as its receiver reads it. What the posting
    // thread wrote is handed over through an atomic of its own, so that the hand-over
    // does not rest on the locking inside Qt's event queue alone, which a thread
    // checker cannot see.
    static const CMessageEvent* Received(QEvent* event);

    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;

private:
    friend void AfxPostMessage(QObject*, UINT, WPARAM, LPARAM);
    std::atomic<bool> m_bPosted{false};
};

void AfxPostMessage(QObject* pTarget, UINT message, WPARAM wParam, LPARAM lParam);
