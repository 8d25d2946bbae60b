#!/usr/bin/env python3
"""Reads the project tree and the open menu of the running Vesk over the accessibility
bus, for tests/e2e/project.sh; the rest comes from atspi.py and debug_atspi.py beside it.

  project_atspi.py wait-tree REGEX SECONDS
                                     waits until the project tree has the keyboard focus
                                     and its current (selected or focused) item reads REGEX
                                     (searched), then prints that item
  project_atspi.py wait-highlight OTHER SECONDS
                                     waits until the highlighted item of an open menu is
                                     one whose name is not OTHER, then prints its name
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
from atspi import Atspi, GLib  # noqa: E402

ITEMS = {Atspi.Role.TREE_ITEM, Atspi.Role.LIST_ITEM, Atspi.Role.TABLE_CELL}


def frames():
    app = atspi.application()
    if app is None:
        return
    for i in range(app.get_child_count()):
        frame = app.get_child_at_index(i)
        if frame is not None and frame.get_role() == Atspi.Role.FRAME:
            yield frame


def project_tree():
    for frame in frames():
        for node in atspi.descendants(frame, atspi.SKIPPED):
            try:
                if (node.get_role() in (Atspi.Role.TREE, Atspi.Role.TREE_TABLE)
                        and node.get_name() == "Project"):
                    return node
            except GLib.Error:
                continue
    return None


def highlighted():
    # The open menu's title in the menu bar is highlighted too: the item is the deepest.
    found = None
    for frame in frames():
        for node in atspi.descendants(frame, {Atspi.Role.TOOL_BAR, Atspi.Role.STATUS_BAR}):
            try:
                if (node.get_role() == Atspi.Role.MENU_ITEM
                        and node.get_parent().get_role() != Atspi.Role.MENU_BAR
                        and atspi.states(node).contains(Atspi.StateType.SHOWING)
                        and atspi.states(node).contains(Atspi.StateType.FOCUSED)):
                    found = atspi.menu_name(node)
            except GLib.Error:
                continue
    return found


def main(argv):
    if len(argv) != 4:
        atspi.fail(__doc__)
    command, seconds = argv[1], float(argv[3])
    last = [None]
    if command == "wait-tree":
        pattern = re.compile(argv[2])

        def current():
            tree = project_tree()
            if tree is None or not atspi.states(tree).contains(Atspi.StateType.FOCUSED):
                last[0] = "(the tree has not the keyboard)"
                return None
            names = [node.get_name() or "" for node in atspi.descendants(tree)
                     if node.get_role() in ITEMS
                     and (atspi.states(node).contains(Atspi.StateType.SELECTED)
                          or atspi.states(node).contains(Atspi.StateType.FOCUSED))]
            last[0] = names
            return [name for name in names if pattern.search(name)]

        answer = atspi.poll(seconds, current)
        if not answer:
            atspi.fail(f"the project tree did not have the keyboard with {argv[2]!r} current "
                       f"within {seconds} s; selected: {last[0]!r}")
        print(answer[0])
    elif command == "wait-highlight":
        def other():
            last[0] = highlighted()
            return last[0] if last[0] and last[0] != argv[2] else None

        answer = atspi.poll(seconds, other)
        if not answer:
            atspi.fail(f"no menu item other than {argv[2]!r} was highlighted within {seconds} "
                       f"s; highlighted: {last[0]!r}")
        print(answer)
    else:
        atspi.fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
