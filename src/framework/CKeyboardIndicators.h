#pragma once

// The lock keys as the X server's keyboard indicators show them (Caps Lock, Num Lock,
// Scroll Lock), for the status bar's CAP, NUM and SCRL panes. Where the windows are not
// on an X server, or the server cannot tell, there is nothing to show.

#include <optional>

struct _XDisplay;

struct KeyboardLocks {
    bool bCaps = false;
    bool bNum = false;
    bool bScroll = false;
};

class CKeyboardIndicators
{
public:
    // The indicators of the X server the application's windows are on.
    static std::optional<KeyboardLocks> Read();
    // The indicators of that server.
    static std::optional<KeyboardLocks> Read(_XDisplay* pDisplay);
    // Makes Read() ask this server in place of the windows' one (null: theirs again);
    // for tests, whose windows are on no X server.
    static void SetDisplay(_XDisplay* pDisplay);
};
