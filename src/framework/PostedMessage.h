#pragma once

// Window messages posted to a window's queue, as Qt events. Posting is safe from any
// thread; the message is handled on the window's (the user-interface) thread, in the
// order of posting.

#include "Types.h"

#include <QEvent>

class QObject;

class CMessageEvent : public QEvent
{
public:
    CMessageEvent(UINT message, WPARAM wParam, LPARAM lParam);
    static QEvent::Type EventType();

    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

void AfxPostMessage(QObject* pTarget, UINT message, WPARAM wParam, LPARAM lParam);
