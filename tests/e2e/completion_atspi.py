#!/usr/bin/env python3
"""Reads the completion list of the running Vesk over the accessibility bus, for
tests/e2e/analysis.sh; the rest comes from atspi.py beside it.

  completion_atspi.py wait-entry REGEX SECONDS   waits until the completion list shows an
                                                 entry that reads REGEX (searched), then
                                                 prints the entries, one a line
  completion_atspi.py wait-closed SECONDS        waits until no completion list shows
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
from atspi import Atspi, GLib  # noqa: E402


def shown_entries():
    """The entries of the completion list when it shows, else None."""
    node = atspi.in_frames(lambda node: node.get_role() == Atspi.Role.LIST
                           and node.get_name() == "Completion list" and atspi.showing(node))
    if node is None:
        return None
    try:
        return [node.get_child_at_index(j).get_name() or "" for j in range(node.get_child_count())]
    except GLib.Error:
        return None


def main(argv):
    command, args = (argv[1], argv[2:]) if len(argv) > 1 else ("", [])
    if command == "wait-entry" and len(args) == 2:
        pattern = re.compile(args[0])

        def offered():
            entries = shown_entries()
            return entries if entries and any(pattern.search(e) for e in entries) else None
        entries = atspi.poll(float(args[1]), offered)
        if entries is None:
            atspi.fail(f"the completion list offers no /{args[0]}/: {shown_entries()}")
        print("\n".join(entries))
    elif command == "wait-closed" and len(args) == 1:
        if not atspi.poll(float(args[0]), lambda: shown_entries() is None):
            atspi.fail("the completion list is still shown")
    else:
        atspi.fail(f"unknown question: {' '.join(argv[1:])}")


if __name__ == "__main__":
    main(sys.argv)
