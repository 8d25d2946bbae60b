#!/usr/bin/env python3
"""Checks a screenshot of the end-to-end session (a PNG taken with ImageMagick's import)
for a window that shows something: not one colour, and text or lines in it.

  screen.py SHOT X Y W H

X Y W H is the main window's place on the screen. Prints what it counted; a screenshot
that shows nothing is a message on standard error and exit status 1. Nothing here
depends on fonts or their metrics: what to click is found over the accessibility bus.
"""

import subprocess
import sys

DARK = 140  # text and lines are drawn darker than this


def read_ppm(path):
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
    return int(fields[1]), int(fields[2]), ppm[pos + 1:]


def main(argv):
    if len(argv) != 6:
        raise SystemExit(__doc__)
    width, height, data = read_ppm(argv[1])
    x, y, w, h = (int(a) for a in argv[2:6])
    x, y = max(x, 0), max(y, 0)
    w, h = min(w, width - x), min(h, height - y)
    if w < 100 or h < 100:
        raise SystemExit(f"the window is too small to read: {w}x{h}")

    def pixel(col, row):
        i = (row * width + col) * 3
        return data[i], data[i + 1], data[i + 2]

    colours = set()
    dark = 0
    for row in range(y, y + h, 3):
        for col in range(x, x + w, 3):
            r, g, b = pixel(col, row)
            colours.add((r, g, b))
            if (299 * r + 587 * g + 114 * b) // 1000 < DARK:
                dark += 1
    if len(colours) < 8:
        raise SystemExit(f"the window shows only {len(colours)} colours")
    if dark < 100:
        raise SystemExit(f"the window shows almost no text or lines ({dark} dark pixels)")
    print(f"{width}x{height} screen, {len(colours)} colours, {dark} dark pixels")


if __name__ == "__main__":
    main(sys.argv)
