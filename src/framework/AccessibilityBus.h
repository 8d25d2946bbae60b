#pragma once

// Whether assistive technology can reach the program over the accessibility bus
// (AT-SPI). Qt's bridge connects to the bus at the start when the bus is there and
// says a screen reader is on, but does not hear of a bus or a screen reader that comes
// later: a screen reader started after the program would find it silent. Called before
// the application object is made, this has the bridge connect whenever the bus is there,
// at the start or later, as GTK programs do. NO_AT_BRIDGE=1 in the environment keeps
// the program off the bus, as it keeps those; a QT_LINUX_ACCESSIBILITY_ALWAYS_ON of the
// user's own is left as it is.
void AfxFollowAccessibilityBus();
