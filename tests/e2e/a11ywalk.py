#!/usr/bin/env python3
"""Walks what a screen reader reads of the running Vesk over the accessibility bus and
says what it could not name (tests/e2e/a11y.sh). Needs what atspi.py needs.

  a11ywalk.py window WINDOW SECONDS   the program's showing top-level window whose
                                      name matches WINDOW (a regex): waits for it, then
                                      walks it; exit status 1 with every fault found
  a11ywalk.py wait-focus WINDOW SECONDS
                                      waits until a part of that window has the
                                      keyboard focus
  a11ywalk.py tabs WINDOW SECONDS     presses Tab (Ctrl+Tab in a text of several lines
                                      that keeps Tab)
                                      from the part that has the keyboard until it is
                                      back there; exit status 1 with every control of
                                      the window that shows and takes the keyboard but
                                      was never reached (a radio button is reached with
                                      its group, a list's items with the list, a field
                                      with the list of its name)
  a11ywalk.py shown WINDOW NAME SECONDS
                                      waits until a part named NAME of the window shows
  a11ywalk.py panes WINDOW SECONDS NAME...
                                      presses Ctrl+Shift+Page Down from pane to pane of
                                      the window; exit status 1 when the panes named
                                      were not all shown

A fault is a part that takes the keyboard (focusable) without a role, a part that takes
the keyboard, an item of a menu, a tool bar or a status bar (a pane), or a top-level
window without a name, a name that holds a tab (a shortcut is the shortcut's, not the name's), and a top-level window that is not
a window (a frame, a dialog, a window) for the reader. Every part walked is listed on
standard output with its role and name, the faults on standard error.
"""

import re
import subprocess
import sys

from atspi import Atspi, GLib, fail, is_text, parts, poll, states
from atspi import window as top_level

# Top-level roles a reader announces as windows.
WINDOWS = {Atspi.Role.FRAME, Atspi.Role.DIALOG, Atspi.Role.WINDOW, Atspi.Role.ALERT,
           Atspi.Role.FILE_CHOOSER, Atspi.Role.COLOR_CHOOSER, Atspi.Role.FONT_CHOOSER}
# Roles that are no role: what the toolkit says when it knows nothing better.
NO_ROLE = {Atspi.Role.INVALID, Atspi.Role.UNKNOWN, Atspi.Role.EXTENDED}
# Containers whose items a reader reads one by one, focusable or not.
BARS = {Atspi.Role.MENU_BAR, Atspi.Role.MENU, Atspi.Role.TOOL_BAR, Atspi.Role.STATUS_BAR}
# What a reader reads of a bar one by one (not the separators, nor a status bar's grip).
BAR_ITEMS = {Atspi.Role.MENU_ITEM, Atspi.Role.MENU, Atspi.Role.PUSH_BUTTON,
             Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.CHECK_MENU_ITEM,
             Atspi.Role.RADIO_MENU_ITEM, Atspi.Role.LABEL, Atspi.Role.TEXT}
# Separators say nothing and need no name.
UNNAMED = {Atspi.Role.SEPARATOR, Atspi.Role.FILLER, Atspi.Role.PANEL, Atspi.Role.SCROLL_PANE,
           Atspi.Role.SCROLL_BAR, Atspi.Role.SPLIT_PANE, Atspi.Role.VIEWPORT}
# Items of lists and trees are named by their text; a long list is read a few at a time.
MAX_ITEMS = 20
ITEMS = {Atspi.Role.LIST_ITEM, Atspi.Role.TREE_ITEM, Atspi.Role.TABLE_CELL}


def walk(window):
    faults = []
    seen = 0

    def check(node, path, in_bar, in_combo=False):
        nonlocal seen
        try:
            role = node.get_role()
            name = node.get_name() or ""
            state = states(node)
        except GLib.Error:
            return  # went away while it was read
        seen += 1
        role_name = node.get_role_name() or str(role)
        focusable = state.contains(Atspi.StateType.FOCUSABLE)
        print(f"{'  ' * len(path)}{role_name} {name!r}{' (focusable)' if focusable else ''}")
        where = " > ".join(path + [f"{role_name} {name!r}"])
        item = in_bar and role in BAR_ITEMS
        if focusable and role in NO_ROLE:
            faults.append(f"no role: {where}")
        # A combo box's popup list is read as the combo box's, by its name.
        if ((focusable or item or not path) and role not in UNNAMED and not name.strip()
                and not (in_combo and role == Atspi.Role.LIST)):
            faults.append(f"no name: {where}")
        if "\t" in name:
            faults.append(f"a tab in the name: {where}")
        if not path and role not in WINDOWS:
            faults.append(f"not a window for a reader: {where}")
        try:
            count = node.get_child_count()
        except GLib.Error:
            return
        items = 0
        for i in range(count):
            try:
                child = node.get_child_at_index(i)
            except GLib.Error:
                continue
            if child is None:
                continue
            try:
                if child.get_role() in ITEMS:
                    items += 1
                    if items > MAX_ITEMS:
                        continue
            except GLib.Error:
                continue
            check(child, path + [f"{role_name} {name!r}"], in_bar or role in BARS,
                  role == Atspi.Role.COMBO_BOX)

    check(window, [], False)
    return seen, faults


def focused_in(pattern):
    """A part of the window that has the keyboard focus, or None."""
    top = top_level(pattern)
    if top is None:
        return None
    for part, _ in parts(top):
        try:
            if states(part).contains(Atspi.StateType.FOCUSED):
                return part
        except GLib.Error:
            continue
    return None


# Controls a user must reach with the keyboard: what Tab moves between.
CONTROLS = {Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.CHECK_BOX,
            Atspi.Role.RADIO_BUTTON, Atspi.Role.TEXT, Atspi.Role.ENTRY,
            Atspi.Role.PASSWORD_TEXT, Atspi.Role.COMBO_BOX, Atspi.Role.SPIN_BUTTON,
            Atspi.Role.LIST, Atspi.Role.TREE, Atspi.Role.TABLE, Atspi.Role.TREE_TABLE,
            Atspi.Role.PAGE_TAB_LIST, Atspi.Role.SLIDER}
# Containers whose parts are reached through the container: a tab bar's scroll
# buttons, a combo box's field and list, a list's or tree's items.
THROUGH = {Atspi.Role.PAGE_TAB_LIST, Atspi.Role.COMBO_BOX, Atspi.Role.LIST, Atspi.Role.TREE,
           Atspi.Role.TABLE, Atspi.Role.TREE_TABLE, Atspi.Role.SPIN_BUTTON}


def describe(node):
    return f"{node.get_role_name()} {node.get_name() or ''!r}"


def controls_of(window):
    """What each control of the window that shows and takes the keyboard is said to be,
    with what it is reached through: its radio group (the parent's description), or
    the list it shows the choice of (a field and a list of one name)."""
    found = {}

    def visit(node, parent):
        try:
            role = node.get_role()
            state = states(node)
            count = node.get_child_count()
            what = describe(node)
        except GLib.Error:
            return
        if not state.contains(Atspi.StateType.SHOWING):
            return
        if (role in CONTROLS and state.contains(Atspi.StateType.FOCUSABLE)
                and state.contains(Atspi.StateType.ENABLED)):
            if role == Atspi.Role.RADIO_BUTTON:
                found[what] = "group " + parent
            else:
                found[what] = "name " + (node.get_name() or what)
            if is_text(node):
                found[what] += " multi-line"
        if role in THROUGH:
            return
        for i in range(count):
            try:
                child = node.get_child_at_index(i)
            except GLib.Error:
                continue
            if child is not None:
                visit(child, what)

    visit(window, describe(window))
    return found


def tab_through(pattern, seconds):
    """Presses Tab from control to control of the window until the keyboard is back where
    it began; returns the controls it never reached."""
    window = poll(seconds, lambda: top_level(pattern))
    if window is None:
        fail(f"no showing window named {pattern!r} on the accessibility bus within {seconds} s")
    controls = controls_of(window)
    if len(controls) < 2:
        return []  # nothing to move to

    def focused():
        """The control with the keyboard: the innermost focused part that is no item (a
        list's current item says it is focused while the list has not the keyboard, and
        a button box says so for its button), or the control it belongs to (an editable
        combo box's field)."""
        top = top_level(pattern)
        if top is None:
            return None
        innermost = None
        for part, depth in parts(top, lambda part: part.get_role() in ITEMS):
            try:
                if (part.get_role() not in ITEMS
                        and states(part).contains(Atspi.StateType.FOCUSED)
                        and (innermost is None or depth > innermost[1])):
                    innermost = (part, depth)
            except GLib.Error:
                continue
        node = innermost[0] if innermost else None
        while node is not None and describe(node) not in controls:
            node = node.get_parent()
        return describe(node) if node is not None else None

    start = poll(seconds, focused)
    if start is None:
        fail(f"nothing of the window {pattern!r} had the keyboard focus within {seconds} s")
    reached = {start}
    current = start
    for _ in range(2 * len(controls) + 10):
        def moved_on():
            now = focused()
            return now if now is not None and now != current else None

        subprocess.run(["xdotool", "key", "Tab"], check=True)
        moved = poll(10, moved_on)
        if moved is None and controls[current].endswith(" multi-line"):
            # A text of several lines may keep Tab for itself; Ctrl+Tab leaves it.
            subprocess.run(["xdotool", "key", "ctrl+Tab"], check=True)
            moved = poll(10, moved_on)
        if moved is None:
            break  # one stop only, or the keyboard is stuck
        current = moved
        reached.add(current)
        if current == start:
            break
    through = {controls[what].removesuffix(" multi-line") for what in reached}
    return [what for what, via in controls.items()
            if what not in reached and via.removesuffix(" multi-line") not in through]


# The tabs of the panes, named as their panes.
TABS = {Atspi.Role.PAGE_TAB, Atspi.Role.PAGE_TAB_LIST}


def showing_named(pattern, names):
    """Which of the names a showing part of the window has."""
    top = top_level(pattern)
    if top is None:
        return set()
    found = set()

    def hidden(part):
        # A pane's tab is named as the pane and always shows.
        return (part.get_role() in ITEMS or part.get_role() in TABS
                or not states(part).contains(Atspi.StateType.SHOWING))

    for part, _ in parts(top, hidden):
        try:
            if not hidden(part) and part.get_name() in names:
                found.add(part.get_name())
        except GLib.Error:
            continue
    return found


def through_panes(pattern, names, seconds):
    """Presses Ctrl+Shift+Page Down from pane to pane; returns the names of the panes
    that never showed or whose part of that name takes no keyboard."""
    wanted = set(names)
    if not poll(seconds, lambda: showing_named(pattern, wanted)):
        fail(f"none of the panes {names} shows in {pattern!r} within {seconds} s")
    seen = set()
    last = showing_named(pattern, wanted)
    seen |= last
    for _ in range(2 * len(names) + 2):
        if seen == wanted:
            break
        subprocess.run(["xdotool", "key", "ctrl+shift+Next"], check=True)
        now = poll(10, lambda: (lambda s: s if s and s != last else None)(
            showing_named(pattern, wanted)))
        if now is None:
            break  # the key shows no other pane
        last = now
        seen |= now
    # Each pane's part of that name takes the keyboard, shown or not; not the menus'
    # items of those names (View > Output).
    top = top_level(pattern)
    unfocusable = set()

    def passed_over(part):
        return part.get_role() in ITEMS or part.get_role() in TABS or part.get_role() in BARS

    for part, _ in parts(top, passed_over) if top is not None else []:
        try:
            if (not passed_over(part) and part.get_name() in wanted
                    and not states(part).contains(Atspi.StateType.FOCUSABLE)):
                unfocusable.add(f"{part.get_name()} (takes no keyboard)")
        except GLib.Error:
            continue
    return sorted(wanted - seen) + sorted(unfocusable)


def main(argv):
    if len(argv) == 4 and argv[1] == "wait-focus":
        if poll(float(argv[3]), lambda: focused_in(argv[2])) is None:
            fail(f"nothing of a window named {argv[2]!r} had the keyboard focus within {argv[3]} s")
        return
    if len(argv) == 4 and argv[1] == "tabs":
        missed = tab_through(argv[2], float(argv[3]))
        for what in missed:
            print(f"a11ywalk.py: not reached with Tab: {what}", file=sys.stderr)
        print(f"a11ywalk.py: Tab went through {argv[2]!r}, {len(missed)} controls not reached",
              file=sys.stderr)
        sys.exit(1 if missed else 0)
    if len(argv) == 5 and argv[1] == "shown":
        if not poll(float(argv[4]), lambda: showing_named(argv[2], {argv[3]})):
            fail(f"no part named {argv[3]!r} shows in {argv[2]!r} within {argv[4]} s")
        return
    if len(argv) >= 5 and argv[1] == "panes":
        missed = through_panes(argv[2], argv[4:], float(argv[3]))
        if missed:
            fail(f"Ctrl+Shift+Page Down: not shown or not for the keyboard: {', '.join(missed)}")
        print(f"a11ywalk.py: Ctrl+Shift+Page Down showed {', '.join(argv[4:])}", file=sys.stderr)
        return
    if len(argv) != 4 or argv[1] != "window":
        fail(__doc__)
    pattern, seconds = argv[2], float(argv[3])
    window = poll(seconds, lambda: top_level(pattern))
    if window is None:
        fail(f"no showing window named {pattern!r} on the accessibility bus within {seconds} s")
    seen, faults = walk(window)
    for fault in faults:
        print(f"a11ywalk.py: {fault}", file=sys.stderr)
    print(f"a11ywalk.py: {seen} parts of {window.get_name()!r} read, {len(faults)} faults",
          file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main(sys.argv)
