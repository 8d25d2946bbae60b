#!/usr/bin/env python3
"""Reads the debugger's panes of the running Vesk over the accessibility bus, for
tests/e2e/debug.sh; the rest comes from atspi.py beside it.

  debug_atspi.py wait-variable NAME VALUE SECONDS
                                     waits until a row of the Variables pane reads NAME
                                     with the value VALUE, then prints the pane's rows
  debug_atspi.py wait-console REGEX SECONDS
                                     waits until the Console's text matches REGEX
                                     (searched), then prints the text
  debug_atspi.py focused NAME         exit status 0 when the showing part named NAME has
                                     the keyboard focus
  debug_atspi.py point NAME WIDTH    prints "x y" on the screen, the middle of the showing
                                     part named NAME (a field, a pane); WIDTH is the main
                                     window's width on the screen
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
from atspi import Atspi, GLib  # noqa: E402

CELLS = {Atspi.Role.TABLE_CELL, Atspi.Role.TREE_ITEM}


def named(name, roles=None):
    """The main window's showing part of that name, or None while there is none."""
    return atspi.in_frames(lambda node: node.get_name() == name
                           and (roles is None or node.get_role() in roles) and atspi.showing(node))


def rows(tree):
    """The pane's cells, a row's columns one after another (name, value, type)."""
    cells = []
    for node in atspi.descendants(tree):
        try:
            if node.get_role() in CELLS:
                cells.append(node.get_name() or "")
        except GLib.Error:
            continue
    return cells


def main(argv):
    if len(argv) < 2:
        atspi.fail(__doc__)
    command = argv[1]
    last = [""]
    if command == "wait-variable" and len(argv) == 5:
        name, value, seconds = argv[2], argv[3], float(argv[4])

        def shown():
            tree = named("Variables", {Atspi.Role.TREE, Atspi.Role.TREE_TABLE})
            if tree is None:
                return None
            cells = rows(tree)
            last[0] = cells
            return any(cells[i] == name and cells[i + 1] == value
                       for i in range(len(cells) - 1))

        if not atspi.poll(seconds, shown):
            atspi.fail(f"the Variables pane did not show {name} = {value} within {seconds} s; "
                       f"its cells: {last[0]!r}")
        print(" | ".join(last[0]))
    elif command == "wait-console" and len(argv) == 4:
        pattern, seconds = re.compile(argv[2]), float(argv[3])

        def matching():
            node = named("Console", {Atspi.Role.TEXT})
            if node is None:
                return None
            last[0] = atspi.whole_text(node)
            return pattern.search(last[0]) is not None

        if not atspi.poll(seconds, matching):
            atspi.fail(f"the Console did not read {argv[2]!r} within {seconds} s; "
                       f"it read {last[0]!r}")
        print(last[0])
    elif command == "focused" and len(argv) == 3:
        node = named(argv[2])
        if node is None or not atspi.states(node).contains(Atspi.StateType.FOCUSED):
            sys.exit(1)
    elif command == "point" and len(argv) == 4:
        node = named(argv[2])
        if node is None:
            atspi.fail(f"nothing named {argv[2]!r} shows")
        scale = atspi.screen_scale(float(argv[3]))
        box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
        if box.width <= 0 or box.height <= 0:
            atspi.fail(f"{argv[2]!r} has no extents")
        print(f"{int((box.x + box.width / 2) * scale)} {int((box.y + box.height / 2) * scale)}")
    else:
        atspi.fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
