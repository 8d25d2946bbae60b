#!/usr/bin/env python3
"""Reads what the code model shows in the running Vesk over the accessibility bus, for
tests/e2e/analysis.sh; the rest comes from atspi.py beside it.

  analysis_atspi.py wait-status REGEX SECONDS   waits until the status bar's message
                                                reads REGEX (searched), then prints it
  analysis_atspi.py wait-caret NAME REGEX SECONDS
                                                waits until the caret of the showing
                                                editor named NAME (a regex, searched; an
                                                editor is named by its file) is on a line
                                                that reads REGEX, then prints "LINE
                                                COLUMN" (1-based) and the line
  analysis_atspi.py wait-focus NAME SECONDS     waits until the editor named NAME has
                                                the keyboard focus
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi  # noqa: E402
from atspi import Atspi, GLib  # noqa: E402


def status_texts():
    """The texts of the main window's status bar, the message first."""
    app = atspi.application()
    if app is None:
        return []
    for i in range(app.get_child_count()):
        frame = app.get_child_at_index(i)
        if frame is None or frame.get_role() != Atspi.Role.FRAME:
            continue
        for node in atspi.descendants(frame, atspi.SKIPPED - {Atspi.Role.STATUS_BAR}):
            try:
                if node.get_role() != Atspi.Role.STATUS_BAR:
                    continue
                # The panes are labels, read by their names.
                return [child.get_name() or "" for child in atspi.descendants(node)]
            except GLib.Error:
                continue
    return []


def editor_named(name_pattern):
    """The showing editor whose name matches (the editors are named by their files)."""
    return atspi.in_frames(lambda node: atspi.is_text(node) and node.get_name() != "Output"
                           and atspi.showing(node)
                           and re.search(name_pattern, node.get_name() or ""))


def caret_line(name_pattern):
    """(line, column, the line's text) of the showing editor's caret when its name
    matches, else None."""
    node = editor_named(name_pattern)
    if node is None:
        return None
    try:
        offset = Atspi.Text.get_caret_offset(node)
        before = Atspi.Text.get_text(node, 0, offset)
        line = before.count("\n") + 1
        start = before.rfind("\n") + 1
        whole = atspi.whole_text(node)
        end = whole.find("\n", offset)
        text = whole[start:end if end >= 0 else len(whole)].rstrip("\r")
        return line, offset - start + 1, text
    except GLib.Error:
        return None


def main(argv):
    command, args = (argv[1], argv[2:]) if len(argv) > 1 else ("", [])
    if command == "wait-status" and len(args) == 2:
        pattern = re.compile(args[0])
        found = atspi.poll(float(args[1]), lambda: next(
            (t for t in status_texts() if pattern.search(t)), None))
        if found is None:
            atspi.fail(f"the status bar does not read /{args[0]}/: {status_texts()}")
        print(found)
    elif command == "wait-caret" and len(args) == 3:
        pattern = re.compile(args[1])

        def placed():
            place = caret_line(args[0])
            return place if place and pattern.search(place[2]) else None
        place = atspi.poll(float(args[2]), placed)
        if place is None:
            atspi.fail(f"the caret of /{args[0]}/ is not on a line that reads /{args[1]}/: "
                       f"{caret_line(args[0])}")
        print(f"{place[0]} {place[1]} {place[2]}")
    elif command == "wait-focus" and len(args) == 2:
        def focused():
            node = editor_named(args[0])
            return node is not None and atspi.states(node).contains(Atspi.StateType.FOCUSED)
        if not atspi.poll(float(args[1]), focused):
            atspi.fail(f"the editor /{args[0]}/ did not get the keyboard focus")
    else:
        atspi.fail(f"unknown question: {' '.join(argv[1:])}")


if __name__ == "__main__":
    main(sys.argv)
