#!/usr/bin/env python3
"""Reads screenshots of the end-to-end session (PNG files taken with ImageMagick's
import) for what session.sh needs to know about the main window.

  screen.py pane SHOT X Y W H          the output pane's inside and its text rows
  screen.py line SHOT X Y W H LINE     where to click on line LINE of the pane
                                       (counted from 0, the pane scrolled to its top)
  screen.py check SHOT X Y W H         that the window shows something: not one colour

X Y W H is the main window's place on the screen. Answers go to standard output; a
screenshot that does not show what was asked is a message on standard error and exit
status 1.
"""

import subprocess
import sys

DARK = 140  # text is drawn darker than this; backgrounds and frames are lighter
LIGHT = 250  # a pane's white inside


class Shot:
    def __init__(self, path):
        # ImageMagick writes a binary PPM: "P6 width height 255" then RGB bytes.
        ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                             stdout=subprocess.PIPE).stdout
        fields = []
        pos = 0
        while len(fields) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[pos:end])
            pos = end
        if fields[0] != b"P6":
            raise SystemExit(f"{path}: not a colour picture")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[pos + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def lum(self, x, y):
        r, g, b = self.pixel(x, y)
        return (299 * r + 587 * g + 114 * b) // 1000


def window(shot, args):
    x, y, w, h = (int(a) for a in args)
    # The window may reach past the screen's edge.
    w = min(w, shot.width - x)
    h = min(h, shot.height - y)
    if w < 100 or h < 100:
        raise SystemExit(f"the window is too small to read: {w}x{h}")
    return x, y, w, h


def frame_rows(shot, x, y, w, h):
    """Rows that are one light-grey or darker colour across the whole window: the
    frames of panes and the splitter bars between them."""
    rows = []
    for row in range(y + h // 3, y + h):
        first = shot.pixel(x + 1, row)
        if sum(first) // 3 >= LIGHT:
            continue
        same = sum(1 for col in range(x + 1, x + w - 1, 2) if shot.pixel(col, row) == first)
        if same * 2 >= (w - 2) * 0.95:
            rows.append(row)
    return rows


def pane(shot, x, y, w, h):
    """The inside of the output pane, (top, bottom), bottom excluded: the lowest gap of
    at least 40 rows between two frame rows in the lower two thirds of the window."""
    rows = frame_rows(shot, x, y, w, h)
    for upper, lower in reversed(list(zip(rows, rows[1:]))):
        if lower - upper - 1 >= 40:
            return upper + 1, lower
    raise SystemExit("no output pane in the lower part of the window "
                     f"(frame rows found: {rows})")


def text_rows(shot, x, w, top, bottom):
    """Runs of rows of the pane that hold dark pixels: one run per line of text. The
    right edge is left out: a scroll bar may stand there."""
    runs = []
    start = None
    for row in range(top, bottom):
        ink = any(shot.lum(col, row) < DARK for col in range(x + 2, x + w - 24))
        if ink and start is None:
            start = row
        elif not ink and start is not None:
            runs.append((start, row))
            start = None
    if start is not None:
        runs.append((start, bottom))
    return runs


def line_point(shot, x, y, w, h, line):
    top, bottom = pane(shot, x, y, w, h)
    runs = text_rows(shot, x, w, top, bottom)
    if len(runs) < 2:
        raise SystemExit(f"the output pane ({top}..{bottom}) shows {len(runs)} lines of text, "
                         "expected its first two lines")
    # Calibration: the pane's first two lines hold text. The line height is the least
    # distance between the tops of two runs of text, and every run starts a whole
    # number of line heights below the first line, give or take what the letters of a
    # line reach up to (the caret, a line as tall as the line, may stand on line 0).
    height = min(b[0] - a[0] for a, b in zip(runs, runs[1:]))
    if not 8 <= height <= 80:
        raise SystemExit(f"unlikely line height {height} from text rows {runs}")
    first = runs[1][0] - height
    lines = {}
    for start, end in runs:
        index = round((start - first) / height)
        if abs(start - first - index * height) > max(3, height // 3):
            raise SystemExit(f"text rows {runs} do not fall on lines {height} pixels apart")
        lines[index] = (start, end)
    if line not in lines:
        raise SystemExit(f"line {line} of the output pane shows no text: lines with text "
                         f"{sorted(lines)}, line height {height}, pane rows {top}..{bottom}")
    start, end = lines[line]
    return x + 30, (start + end) // 2, sorted(lines), height


def check(shot, x, y, w, h):
    colours = set()
    for row in range(y, y + h, 3):
        for col in range(x, x + w, 3):
            colours.add(shot.pixel(col, row))
    if len(colours) < 8:
        raise SystemExit(f"the window shows only {len(colours)} colours")
    dark = sum(1 for row in range(y, y + h, 2) for col in range(x, x + w, 2)
               if shot.lum(col, row) < DARK)
    if dark < 200:
        raise SystemExit(f"the window shows almost no text or lines ({dark} dark pixels)")
    return len(colours), dark


def main(argv):
    if len(argv) < 7:
        raise SystemExit(__doc__)
    command, path = argv[1], argv[2]
    shot = Shot(path)
    x, y, w, h = window(shot, argv[3:7])
    if command == "pane":
        top, bottom = pane(shot, x, y, w, h)
        print(f"pane {top} {bottom}")
        for start, end in text_rows(shot, x, w, top, bottom):
            print(f"text {start} {end}")
    elif command == "line" and len(argv) == 8:
        px, py, lines, height = line_point(shot, x, y, w, h, int(argv[7]))
        print(f"{px} {py}")
        print(f"lines with text {lines}, line height {height}", file=sys.stderr)
    elif command == "check":
        colours, dark = check(shot, x, y, w, h)
        print(f"{shot.width}x{shot.height} screen, {colours} colours, {dark} dark pixels")
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
