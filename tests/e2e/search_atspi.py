#!/usr/bin/env python3
"""Reads the Search Results pane of the running Vesk over the accessibility bus, for
tests/e2e/search.sh; the rest comes from atspi.py beside it.

  search_atspi.py wait-row REGEX SECONDS      waits until a row of the pane's hits reads
                                              REGEX (searched), then prints the rows
  search_atspi.py wait-current REGEX SECONDS  waits until the pane's list has the keyboard
                                              focus and its current (selected) row reads
                                              REGEX, then prints that row
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
from atspi import Atspi  # noqa: E402

ROWS = {Atspi.Role.TREE_ITEM, Atspi.Role.TABLE_CELL, Atspi.Role.LIST_ITEM}


def hits_tree():
    """The tree of the Search Results pane, or None while it is not on the bus."""
    return atspi.in_frames(lambda node: node.get_role() in (Atspi.Role.TREE, Atspi.Role.TREE_TABLE)
                           and node.get_name() == "Search Results")


def rows(tree):
    found = []
    for node in atspi.descendants(tree):
        if node.get_role() in ROWS:
            found.append((node.get_name() or "", atspi.states(node)))
    return found


def main(argv):
    if len(argv) != 4:
        atspi.fail(__doc__)
    command, pattern, seconds = argv[1], re.compile(argv[2]), float(argv[3])
    last = [[]]
    if command == "wait-row":
        def matching():
            tree = hits_tree()
            if tree is None:
                return None
            last[0] = [name for name, _ in rows(tree)]
            return any(pattern.search(name) for name in last[0])

        if not atspi.poll(seconds, matching):
            atspi.fail(f"no row of the search results read {argv[2]!r} within {argv[2]} s; "
                       f"the rows: {last[0]!r}")
        print("\n".join(last[0]))
    elif command == "wait-current":
        def current():
            tree = hits_tree()
            if tree is None or not atspi.states(tree).contains(Atspi.StateType.FOCUSED):
                return None
            last[0] = [name for name, state in rows(tree)
                       if state.contains(Atspi.StateType.SELECTED)]
            return [name for name in last[0] if pattern.search(name)]

        answer = atspi.poll(seconds, current)
        if not answer:
            atspi.fail(f"the search results did not have the focus with {argv[2]!r} current "
                       f"within {seconds} s; selected: {last[0]!r}")
        print(answer[0])
    else:
        atspi.fail(__doc__)


if __name__ == "__main__":
    main(sys.argv)
