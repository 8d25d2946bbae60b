#!/usr/bin/env python3
"""Reads the running Vesk over the accessibility bus (AT-SPI), as a screen reader does,
for what session.sh needs to know. Needs the GObject bindings of libatspi (Debian:
python3-gi, gir1.2-atspi-2.0) and the session's DBUS_SESSION_BUS_ADDRESS.

  atspi.py bus-up SECONDS [PID]        waits until the accessibility bus's launcher is on
                                       the session bus (PID: the launcher, if it ends)
  atspi.py screen-reader-on            says on the bus that a screen reader is on
  atspi.py wait WHO SECONDS            waits until WHO is on the bus
  atspi.py wait-text WHO REGEX SECONDS waits until WHO's text matches REGEX (Python re,
                                       searched), then prints the text
  atspi.py text WHO                    prints WHO's text
  atspi.py line WHO REGEX W            brings the first line of WHO that matches REGEX
                                       into view and prints "x y" on the screen, the
                                       middle of that line's text, and its number from
                                       0; W is the main window's width on the screen
  atspi.py wait-focus WHO SECONDS      waits until WHO has the keyboard focus
  atspi.py selection WHO               prints WHO's selected text
  atspi.py wait-selection WHO TEXT SECONDS
                                       waits until WHO's selected text is TEXT
  atspi.py wait-field WINDOW SECONDS   waits until a text field of the window (dialog)
                                       whose title matches WINDOW (a regex) has the
                                       keyboard focus
  atspi.py wait-field-text WINDOW TEXT SECONDS
                                       waits until that focused field reads TEXT
  atspi.py wait-menu NAME SECONDS      waits until the menu bar's menu NAME is open
  atspi.py wait-menu-item NAME SECONDS waits until the item NAME of an open menu is the
                                       highlighted one

WHO is "pane" (the output pane, the text named "Output") or "editor" (the editor
window's text that shows). A question that finds no answer is a message on standard
error and exit status 1. A wait ends early when the program (the process named by
$E2E_PROGRAM_PID) has ended.
"""

import os
import re
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)

APP = "vesk"


def fail(message):
    print(f"atspi.py: {message}", file=sys.stderr)
    sys.exit(1)


def bus_up(seconds, launcher):
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def owned():
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "NameHasOwner",
                              GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                              Gio.DBusCallFlags.NONE, 10000, None)
        return reply.unpack()[0]

    if not poll(seconds, owned, launcher, "the accessibility bus launcher"):
        fail(f"no accessibility bus within {seconds} s")


def screen_reader_on():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled",
                                         GLib.Variant("b", True))),
                  None, Gio.DBusCallFlags.NONE, 10000, None)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == APP:
            return app
    return None


# Parts of the main window that hold no text of the editor or the pane: not walked, so
# that a question costs few round trips to a busy program.
SKIPPED = {Atspi.Role.MENU_BAR, Atspi.Role.TOOL_BAR, Atspi.Role.STATUS_BAR}
# Parts of a dialog that hold no field to type in (the file dialog's lists of files).
LISTS = {Atspi.Role.LIST, Atspi.Role.TREE, Atspi.Role.TABLE, Atspi.Role.TREE_TABLE,
         Atspi.Role.COMBO_BOX}


def parts(node, skip=lambda part: False):
    """Every part under node in the order a reader meets them, each with its depth below
    node; the parts under one that skip says yes to are not read, and one that went away
    while the tree was read is passed over."""
    pending = [(node, 0)]
    while pending:
        part, depth = pending.pop()
        if part is not node:
            yield part, depth
        try:
            if part is not node and skip(part):
                continue
            children = [part.get_child_at_index(i) for i in range(part.get_child_count())]
        except GLib.Error:
            continue
        pending.extend((child, depth + 1) for child in reversed(children) if child is not None)


def descendants(node, skipped=frozenset()):
    for part, _ in parts(node, lambda part: part.get_role() in skipped):
        yield part


def states(node):
    return node.get_state_set()


def is_text(node):
    return node.get_role() == Atspi.Role.TEXT and states(node).contains(Atspi.StateType.MULTI_LINE)


def in_frames(test):
    """The first part of the program's main windows that test says yes to, or None (also
    while the program is not on the bus)."""
    app = application()
    if app is None:
        return None
    for i in range(app.get_child_count()):
        frame = app.get_child_at_index(i)
        if frame is None or frame.get_role() != Atspi.Role.FRAME:
            continue
        for node in descendants(frame, SKIPPED):
            try:
                if test(node):
                    return node
            except GLib.Error:
                continue  # an object that went away while the tree was read
    return None


def showing(node):
    return states(node).contains(Atspi.StateType.SHOWING)


def find(who):
    """The pane or the showing editor, or None while the program is not on the bus."""
    if who == "pane":
        return in_frames(lambda node: is_text(node) and node.get_name() == "Output")
    return in_frames(lambda node: is_text(node) and node.get_name() != "Output" and showing(node))


def window(pattern):
    """The program's showing window (a dialog, a message box) whose title matches."""
    app = application()
    if app is None:
        return None
    regex = re.compile(pattern)
    for i in range(app.get_child_count()):
        node = app.get_child_at_index(i)
        if (node is not None and regex.search(node.get_name() or "")
                and states(node).contains(Atspi.StateType.SHOWING)):
            return node
    return None


def focused_field(pattern):
    """The text field of the window that has the keyboard focus, or None."""
    node = window(pattern)
    if node is None:
        return None
    for child in descendants(node, LISTS):
        if (child.get_role() in (Atspi.Role.TEXT, Atspi.Role.ENTRY)
                and states(child).contains(Atspi.StateType.FOCUSED)):
            return child
    return None


def menu_name(node):
    # "Open...\tCtrl+O": the item's text without its shortcut.
    return (node.get_name() or "").split("\t")[0]


def open_menu(name):
    app = application()
    if app is None:
        return None
    for i in range(app.get_child_count()):
        frame = app.get_child_at_index(i)
        if frame is None or frame.get_role() != Atspi.Role.FRAME:
            continue
        for j in range(frame.get_child_count()):
            bar = frame.get_child_at_index(j)
            if bar is None or bar.get_role() != Atspi.Role.MENU_BAR:
                continue
            for k in range(bar.get_child_count()):
                item = bar.get_child_at_index(k)
                if item is None or menu_name(item) != name:
                    continue
                for m in range(item.get_child_count()):
                    popup = item.get_child_at_index(m)
                    if popup is not None and states(popup).contains(Atspi.StateType.SHOWING):
                        return popup
    return None


def highlighted_item(name):
    app = application()
    if app is None:
        return None
    for i in range(app.get_child_count()):
        frame = app.get_child_at_index(i)
        if frame is None or frame.get_role() != Atspi.Role.FRAME:
            continue
        for node in descendants(frame, {Atspi.Role.TOOL_BAR, Atspi.Role.STATUS_BAR}):
            if (node.get_role() == Atspi.Role.MENU_ITEM and menu_name(node) == name
                    and states(node).contains(Atspi.StateType.SHOWING)
                    and states(node).contains(Atspi.StateType.FOCUSED)):
                return node
    return None


def whole_text(node):
    return Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))


def ended(pid):
    """Whether the process has ended (a zombie not yet reaped has)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


def poll(seconds, question, pid=os.environ.get("E2E_PROGRAM_PID"), what="the program"):
    """Asks until the question answers something true; returns the answer or None. Fails
    at once when the process pid (the program, unless named) has ended."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            answer = question()
        except GLib.Error:
            answer = None
        if answer:
            return answer
        if pid and ended(pid):
            fail(f"{what} (pid {pid}) has ended")
        if time.monotonic() >= deadline:
            return None
        time.sleep(0.1)


def needed(who, seconds=60):
    node = poll(seconds, lambda: find(who))
    if node is None:
        fail(f"no {who} on the accessibility bus within {seconds} s")
    return node


def wait_text(who, pattern, seconds):
    regex = re.compile(pattern)
    last = [""]

    def matching():
        node = find(who)
        if node is None:
            return None
        last[0] = whole_text(node)
        return [last[0]] if regex.search(last[0]) else None

    if poll(seconds, matching) is None:
        fail(f"the {who}'s text did not match {pattern!r} within {seconds} s; it is:\n{last[0]}")
    return last[0]


def selection(node):
    """The node's selected text, or None when nothing is selected."""
    if Atspi.Text.get_n_selections(node) < 1:
        return None
    selected = Atspi.Text.get_selection(node, 0)
    return Atspi.Text.get_text(node, selected.start_offset, selected.end_offset)


def screen_scale(window_width):
    """Screen pixels per pixel of the program's answers. Qt's bridge answers in the
    program's own pixels, which a scale factor (a high resolution, QT_SCALE_FACTOR)
    makes larger than the screen's; the main window's width on the screen tells."""
    app = application()
    for i in range(app.get_child_count()):
        frame = app.get_child_at_index(i)
        if frame is not None and frame.get_role() == Atspi.Role.FRAME:
            box = Atspi.Component.get_extents(frame, Atspi.CoordType.SCREEN)
            if box.width > 0:
                return window_width / box.width
    fail("no main window on the accessibility bus")


def line_point(who, pattern, window_width):
    node = needed(who)
    scale = screen_scale(window_width)
    regex = re.compile(pattern)
    count = Atspi.Text.get_character_count(node)
    offset = 0
    number = 0
    while offset < count:
        # (Qt's bridge answers this older question, not its successor by granularity.)
        line = Atspi.Text.get_text_at_offset(node, offset, Atspi.TextBoundaryType.LINE_START)
        if line.end_offset <= offset:
            break
        content = line.content.rstrip("\r\n")
        if regex.search(content):
            break
        offset = line.end_offset
        number += 1
    else:
        fail(f"no line of the {who} matches {pattern!r}")
    if not content:
        fail(f"line {number} of the {who} is empty")
    start = line.start_offset
    last = start + len(content) - 1
    pane = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)

    def point():
        first = Atspi.Text.get_character_extents(node, start, Atspi.CoordType.SCREEN)
        box = Atspi.Text.get_range_extents(node, start, last, Atspi.CoordType.SCREEN)
        if first.height <= 0 or box.width <= 0:
            fail(f"line {number} of the {who} has no extents: "
                 f"{box.x},{box.y} {box.width}x{box.height}")
        if box.height >= 2 * first.height:
            fail(f"line {number} of the {who} spans more than a line: "
                 f"{box.x},{box.y} {box.width}x{box.height}, a character {first.height} high")
        x = box.x + min(box.width, 40) // 2
        y = box.y + box.height // 2
        inside = pane.x <= x < pane.x + pane.width and pane.y <= y < pane.y + pane.height
        return x, y, inside

    x, y, inside = point()
    if not inside:
        # Out of sight: the caret put on the line brings it into view, as a reader's
        # caret moves do.
        Atspi.Text.set_caret_offset(node, start)
        x, y, inside = poll(30, lambda: (lambda p: p if p[2] else None)(point())) or point()
    if not inside:
        fail(f"line {number} of the {who} at {x},{y} is outside it "
             f"({pane.x},{pane.y} {pane.width}x{pane.height})")
    if abs(scale - 1) > 0.01:
        print(f"atspi.py: {scale:.2f} screen pixels to a pixel of the answers", file=sys.stderr)
    return round(x * scale), round(y * scale), number


def main(argv):
    if len(argv) < 2:
        fail(__doc__)
    command, args = argv[1], argv[2:]
    if command == "bus-up" and len(args) in (1, 2):
        bus_up(float(args[0]), args[1] if len(args) == 2 else None)
    elif command == "screen-reader-on" and not args:
        screen_reader_on()
    elif command == "wait" and len(args) == 2:
        needed(args[0], float(args[1]))
    elif command == "wait-text" and len(args) == 3:
        print(wait_text(args[0], args[1], float(args[2])))
    elif command == "text" and len(args) == 1:
        print(whole_text(needed(args[0])))
    elif command == "line" and len(args) == 3:
        x, y, number = line_point(args[0], args[1], int(args[2]))
        print(f"{x} {y} {number}")
    elif command == "wait-focus" and len(args) == 2:
        focused = poll(float(args[1]), lambda: (lambda n: n is not None and states(n).contains(
            Atspi.StateType.FOCUSED))(find(args[0])))
        if not focused:
            fail(f"the {args[0]} did not get the keyboard focus within {args[1]} s")
    elif command == "selection" and len(args) == 1:
        selected = selection(needed(args[0]))
        if selected is None:
            fail(f"nothing is selected in the {args[0]}")
        print(selected)
    elif command == "wait-selection" and len(args) == 3:
        last = [None]

        def selects():
            node = find(args[0])
            last[0] = selection(node) if node is not None else None
            return last[0] == args[1]

        if not poll(float(args[2]), selects):
            fail(f"the {args[0]}'s selection did not become {args[1]!r} within {args[2]} s; "
                 + (f"it is {last[0]!r}" if last[0] is not None else "nothing is selected"))
    elif command == "wait-field" and len(args) == 2:
        if not poll(float(args[1]), lambda: focused_field(args[0])):
            fail(f"no text field of a window named {args[0]!r} had the keyboard focus "
                 f"within {args[1]} s")
    elif command == "wait-field-text" and len(args) == 3:
        last = [None]

        def reads():
            field = focused_field(args[0])
            last[0] = whole_text(field) if field is not None else None
            return last[0] == args[1]

        if not poll(float(args[2]), reads):
            fail(f"the focused field of the window {args[0]!r} did not read {args[1]!r} "
                 f"within {args[2]} s; it reads {last[0]!r}")
    elif command == "wait-menu" and len(args) == 2:
        if not poll(float(args[1]), lambda: open_menu(args[0])):
            fail(f"the menu {args[0]!r} did not open within {args[1]} s")
    elif command == "wait-menu-item" and len(args) == 2:
        if not poll(float(args[1]), lambda: highlighted_item(args[0])):
            fail(f"the menu item {args[0]!r} was not highlighted within {args[1]} s")
    else:
        fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
