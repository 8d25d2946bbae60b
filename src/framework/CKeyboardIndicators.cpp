/*
 * Asks an X server for the state of three named keyboard indicators. Read() prefers the display
 * given to SetDisplay, then the one Qt is connected to, and gives an empty result when there is
 * neither. The display is borrowed and is not closed here.
 */
#include "CKeyboardIndicators.h"

#include <QGuiApplication>

#if defined(VESK_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace
{
_XDisplay* g_pDisplay = nullptr;
} // namespace

void CKeyboardIndicators::SetDisplay(_XDisplay* pDisplay)
{
    g_pDisplay = pDisplay;
}

std::optional<KeyboardLocks> CKeyboardIndicators::Read()
{
    if (g_pDisplay)
        return Read(g_pDisplay);
#if defined(VESK_HAVE_X11) && QT_CONFIG(xcb)
    // Qt gives no X11 interface when it runs on another platform, such as Wayland.
    if (const auto* pX11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return Read(pX11->display());
#endif
    return std::nullopt;
}

std::optional<KeyboardLocks> CKeyboardIndicators::Read(_XDisplay* pDisplay)
{
#if defined(VESK_HAVE_X11)
    if (!pDisplay)
        return std::nullopt;
    // The indicators by name: which LED a lock drives is the keymap's choice.
    struct Names {
        Display* pDisplay = nullptr;
        Atom caps = None;
        Atom num = None;
        Atom scroll = None;
    };
    static Names s_names;
    // Atoms are numbers of one server, so they are kept until another display is asked.
    if (s_names.pDisplay != pDisplay) {
        s_names.pDisplay = pDisplay;
        s_names.caps = XInternAtom(pDisplay, "Caps Lock", False);
        s_names.num = XInternAtom(pDisplay, "Num Lock", False);
        s_names.scroll = XInternAtom(pDisplay, "Scroll Lock", False);
    }
    const auto isOn = [pDisplay](Atom name, bool& bOn) {
        Bool on = False;
        if (!XkbGetNamedIndicator(pDisplay, name, nullptr, &on, nullptr, nullptr))
            return false;
        bOn = on != False;
        return true;
    };
    KeyboardLocks locks;
    // One indicator the server cannot report voids the whole result, so an unknown lock is not
    // shown as off.
    if (!isOn(s_names.caps, locks.bCaps) || !isOn(s_names.num, locks.bNum) ||
        !isOn(s_names.scroll, locks.bScroll))
        return std::nullopt;
    return locks;
#else
    (void)pDisplay;
    return std::nullopt;
#endif
}
