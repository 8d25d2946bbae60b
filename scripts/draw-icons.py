#!/usr/bin/env python3
"""Draws Vesk's pictures.

The toolbar buttons and the project tree pictures are pixel art, kept here as
character grids; the logo and the desktop icon are rendered from simple shapes
(a coffee bean between two curly braces) with anti-aliasing.

Every picture is also drawn twice as large (name@2x.xpm) for screens that scale by 2:
the pixel art doubled with its diagonal edges smoothed (each pixel becomes four, a
corner taking the colour of the two neighbours that meet there when they agree and the
other two differ), the logo rendered again from its shapes.

Writes resources/icons/*.xpm and packaging/icons/hicolor/<n>x<n>/apps/vesk.png
(the PNGs need ImageMagick's `convert`). Run from anywhere:

    python3 scripts/draw-icons.py
"""

import math
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# One palette for all the pixel art, so the pictures share their colours.
PALETTE = {
    '.': None,  # transparent
    'k': '#000000',  # outline
    'D': '#404040',
    'd': '#808080',
    'g': '#C0C0C0',
    'l': '#E4E4E4',
    'w': '#FFFFFF',
    # folder
    'o': '#C89B1E',  # inside / shade
    'y': '#F8D048',
    'Y': '#FFF0A0',  # highlight
    # floppy, window title, blue frame, letters
    'n': '#203C8C',
    'u': '#2858C8',
    'i': '#A8C4F0',
    # wood of the clipboard
    'B': '#A86830',
    'b': '#D09050',
    # coffee bean
    'e': '#4A2408',
    'c': '#8A4A1A',
    'C': '#B46E32',
    'h': '#DCA468',
    'E': '#3A1604',  # crease
    # red bean, red frame
    'R': '#780000',
    'r': '#D02020',
    'p': '#FF8878',
    'F': '#D00000',
    # blue frame
    'f': '#1848D0',
    # green play mark and arrows
    'v': '#0A5A0A',
    'G': '#22A022',
    'V': '#8CE88C',
}

TOOLBAR = (18, 17)
TREE = (16, 16)

PICTURES = {}

PICTURES['new'] = TOOLBAR, [
    "..................",
    "...kkkkkkkkk......",
    "...kwwwwwwwkk.....",
    "...kwwwwwwwkgk....",
    "...kwwwwwwwkggk...",
    "...kwwwwwwwkkkkk..",
    "...kwwwwwwwwwwwk..",
    "...kwwwwwwwwwwwk..",
    "...kwwwwwwwwwwwk..",
    "...kwwwwwwwwwwwk..",
    "...kwwwwwwwwwwwk..",
    "...kwwwwwwwwwwwk..",
    "...kwwwwwwwwwwwk..",
    "...kwwwwwwwwwwwk..",
    "...kwwwwwwwwwwwk..",
    "...kkkkkkkkkkkkk..",
    "..................",
]

PICTURES['open'] = TOOLBAR, [
    "..................",
    "..................",
    "..kkkkk...........",
    ".kooooookkkkkk....",
    ".kookkkkkkkkok....",
    ".kookwwwwwwkok....",
    ".kookwddddwkok....",
    ".koookkkkkkkkkkkkk",
    ".kookYYYYYYYYYYYk.",
    ".kookyyyyyyyyyyyk.",
    ".kokyyyyyyyyyyyk..",
    ".kokyyyyyyyyyyyk..",
    ".kkyyyyyyyyyyyk...",
    ".kkyyyyyyyyyyyk...",
    ".kyyyyyyyyyyyk....",
    ".kkkkkkkkkkkkk....",
    "..................",
]

PICTURES['save'] = TOOLBAR, [
    "..................",
    "..kkkkkkkkkkkkkk..",
    "..knnggggggggnnk..",
    "..knnggggkkggnnk..",
    "..knnggggkkggnnk..",
    "..knnggggkkggnnk..",
    "..knnggggggggnnk..",
    "..knnnnnnnnnnnnk..",
    "..knwwwwwwwwwwnk..",
    "..knwwwwwwwwwwnk..",
    "..knwddddddddwnk..",
    "..knwwwwwwwwwwnk..",
    "..knwddddddddwnk..",
    "..knwwwwwwwwwwnk..",
    "..knwwwwwwwwwwnk..",
    "..kkkkkkkkkkkkkk..",
    "..................",
]

PICTURES['cut'] = TOOLBAR, [
    "..................",
    "....kd......dk....",
    "....kd......dk....",
    ".....kd....dk.....",
    ".....kd....dk.....",
    "......kd..dk......",
    "......kd..dk......",
    ".......kddk.......",
    "........kk........",
    ".......rkkr.......",
    "......rr..rr......",
    "...rrrrr..rrrrr...",
    "..rr...r..r...rr..",
    "..r....r..r....r..",
    "..rr..rr..rr..rr..",
    "...rRRR....RRRr...",
    "..................",
]

PICTURES['copy'] = TOOLBAR, [
    "..................",
    ".kkkkkkk..........",
    ".kwwwwwkk.........",
    ".kwdddwkwk........",
    ".kwwwwwkkkk.......",
    ".kwddddwwwk.......",
    ".kwwwwwkkkkkkk....",
    ".kwddddkwwwwwkk...",
    ".kwwwwwkwdddwkwk..",
    ".kwddddkwwwwwkkkk.",
    ".kwwwwwkwddddwwwk.",
    ".kkkkkkkwwwwwwwwk.",
    ".......kwddddddwk.",
    ".......kwwwwwwwwk.",
    ".......kwddddddwk.",
    ".......kwwwwwwwwk.",
    ".......kkkkkkkkkk.",
]

PICTURES['paste'] = TOOLBAR, [
    "......kkkk........",
    "..kkkkgwwgkkkk....",
    ".kBBkggggggkBBk...",
    ".kBBkkkkkkkkBBk...",
    ".kBBBBBBBBBBBBk...",
    ".kBBBBBBBBBBBBk...",
    ".kBBBBBkkkkkkkk...",
    ".kBBBBBkwwwwwkk...",
    ".kBBBBBkwdddwkwk..",
    ".kBBBBBkwwwwwkkkk.",
    ".kBBBBBkwddddddwk.",
    ".kBBBBBkwwwwwwwwk.",
    ".kBBBBBkwddddddwk.",
    ".kBBBBBkwwwwwwwwk.",
    ".kkkkkkkwddddddwk.",
    ".......kwwwwwwwwk.",
    ".......kkkkkkkkkk.",
]

PICTURES['print'] = TOOLBAR, [
    "..................",
    "....kkkkkkkkkk....",
    "....kwwwwwwwwk....",
    "....kwddddddwk....",
    "....kwwwwwwwwk....",
    "..kkkkkkkkkkkkkk..",
    ".kllllllllllllllk.",
    ".kggggggggggggggk.",
    ".kgggggggggggGggk.",
    ".kddddddddddddddk.",
    ".kdkkkkkkkkkkkkdk.",
    ".kkkwwwwwwwwwwkkk.",
    "...kwddddddddwk...",
    "...kwwwwwwwwwwk...",
    "...kwddddddwwwk...",
    "...kkkkkkkkkkkk...",
    "..................",
]

# Pieces that several pictures share; '.' lets what is below show through.
PAGE = [
    "kkkkkkkk...",
    "kwwwwwwkk..",
    "kwddddwkgk.",
    "kwwwwwwkkkk",
    "kwddddddwwk",
    "kwwwwwwwwwk",
    "kwdddddddwk",
    "kwwwwwwwwwk",
    "kwdddddwwwk",
    "kwwwwwwwwwk",
    "kwdddddwwwk",
    "kwwwwwwwwwk",
    "kwwwwwwwwwk",
    "kkkkkkkkkkk",
]

SMALL_PAGE = [
    "kkkkk..",
    "kwwwkk.",
    "kwwwkgk",
    "kwddkkk",
    "kwwwwwk",
    "kwdddwk",
    "kwwwwwk",
    "kwdddwk",
    "kkkkkkk",
]

GEAR = [
    "....kkk....",
    ".kk.kgk.kk.",
    ".kgkgggkdk.",
    "..kggkddk..",
    "kkggk.kddkk",
    "kggk...kdDk",
    "kkgdk.kdDkk",
    "..kddkdDk..",
    ".kdkdDDkDk.",
    ".kk.kDk.kk.",
    "....kkk....",
]

CIRCLING_ARROWS = [
    "......GGGGGG......",
    "....GGGGGGGGGG....",
    "...GGG......GG..G.",
    "..GG.........GGGG.",
    ".GG...........GGG.",
    ".GG..........GGGG.",
    "GG..........GGGGG.",
    "GG................",
    "..................",
    "................GG",
    ".GGGGG..........GG",
    ".GGGG..........GG.",
    ".GGG...........GG.",
    ".GGGG.........GG..",
    ".G..GG......GGG...",
    "....GGGGGGGGGG....",
    "......GGGGGG......",
]

PLAY = [
    "v........",
    "vvv......",
    "vVGv.....",
    "vVGGvv...",
    "vVGGGGv..",
    "vVGGGGGvv",
    "vVGGGGv..",
    "vVGGvv...",
    "vVGv.....",
    "vvv......",
    "v........",
]

SMALL_PLAY = [
    "v......",
    "vvv....",
    "vVGv...",
    "vVGGvv.",
    "vVGGGGv",
    "vVGGvv.",
    "vVGv...",
    "vvv....",
    "v......",
]

BEAN = [
    "......eeeee.",
    "....eehhCCce",
    "...ehhCCCcce",
    "..ehhCCCCEce",
    ".ehhCCCEEcce",
    "ehCCCCEcccce",
    "ehCCCEccccce",
    "eCCEEcccccee",
    "eCEcccccceee",
    "ecccccccee..",
    "eccccceee...",
    ".eeeeee.....",
]


def compose(size, layers):
    """Stacks (grid, x, y) layers on a transparent picture of size."""
    width, height = size
    out = [['.'] * width for _ in range(height)]
    for grid, x0, y0 in layers:
        for y, row in enumerate(grid):
            for x, key in enumerate(row):
                if key != '.' and 0 <= y0 + y < height and 0 <= x0 + x < width:
                    out[y0 + y][x0 + x] = key
    return [''.join(r) for r in out]


PICTURES['compile'] = TOOLBAR, compose(TOOLBAR, [(PAGE, 1, 1), (GEAR, 7, 6)])
PICTURES['rebuild'] = TOOLBAR, compose(
    TOOLBAR, [(CIRCLING_ARROWS, 0, 0), (SMALL_PAGE, 5, 3), (SMALL_PAGE, 7, 5)])
PICTURES['run'] = TOOLBAR, compose(TOOLBAR, [(BEAN, 1, 1), (PLAY, 8, 6)])
PICTURES['appletviewer'] = TOOLBAR, compose(TOOLBAR, [([
    "kkkkkkkkkkkkkkkk",
    "knnnnnnnnnwkwkwk",
    "knnnnnnnnnkkkkkk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kwwwwwwwwwwwwwwk",
    "kkkkkkkkkkkkkkkk",
], 1, 1), (SMALL_PLAY, 6, 5)])

PICTURES['font'] = TOOLBAR, compose(TOOLBAR, [([
    "....kk....",
    "...kkkk...",
    "...kkkk...",
    "..kk..kk..",
    "..kk..kk..",
    ".kk....kk.",
    ".kk....kk.",
    ".kkkkkkkk.",
    "kk......kk",
    "kk......kk",
    "kk......kk",
    "kkk....kkk",
], 0, 3), ([
    ".uuuu.",
    "....uu",
    ".uuuuu",
    "uu..uu",
    "uu..uu",
    ".uuuuu",
], 11, 9)])

PICTURES['about'] = TOOLBAR, [
    "..................",
    "....kkkkkkkkkk....",
    "..kkwwwwwwwwwwkk..",
    ".kwwwwwwwwwwwwwwk.",
    ".kwwwwwuuuuwwwwwk.",
    ".kwwwwuuwwuuwwwwk.",
    ".kwwwwwwwwuuwwwwk.",
    ".kwwwwwwwuuwwwwwk.",
    ".kwwwwwwuuwwwwwwk.",
    ".kwwwwwwuuwwwwwwk.",
    ".kwwwwwwwwwwwwwwk.",
    ".kwwwwwwuuwwwwwwk.",
    "..kkwwwwwwwwwwkk..",
    "....kwwkkkkkkk....",
    "....kwk...........",
    "...kwk............",
    "...kk.............",
]

PICTURES['folder_open'] = TREE, [
    "wwwwwwwwwwwwwwww",
    "wwwwwwwwwwwwwwww",
    "wwkkkkwwwwwwwwww",
    "wkookkkkkkkkkwww",
    "wkooooooooookwww",
    "wkooooooooookwww",
    "wkookkkkkkkkkkkk",
    "wkookYYYYYYYYYYk",
    "wkokyyyyyyyyyykw",
    "wkokyyyyyyyyyykw",
    "wkkyyyyyyyyyykww",
    "wkkyyyyyyyyyykww",
    "wkyyyyyyyyyykwww",
    "wkkkkkkkkkkkkwww",
    "wwwwwwwwwwwwwwww",
    "wwwwwwwwwwwwwwww",
]

PICTURES['file_bean'] = TREE, [
    "wwwwwwwwwwwwwwww",
    "wwwwwwwwwwwwwwww",
    "wwwwwwwweeeeewww",
    "wwwwwweehhCCceww",
    "wwwwwehhCCCcceww",
    "wwwwehhCCCCEceww",
    "wwwehhCCCEEcceww",
    "wwehCCCCEcccceww",
    "wwehCCCEccccceww",
    "wweCCEEcccccewww",
    "wweCEccccccewwww",
    "wwecccccccewwwww",
    "wweccccceewwwwww",
    "wwweeeeewwwwwwww",
    "wwwwwwwwwwwwwwww",
    "wwwwwwwwwwwwwwww",
]

_BEAN_IN_FRAME = [
    "wwwwwwwwwwwwwwww",
    "wFFFFFFFFFFFFFFw",
    "wFwwwwwwwwwwwwFw",
    "wFwwwwwwwwwwwwFw",
    "wFwwwwwRRRRwwwFw",
    "wFwwwRRpprrRwwFw",
    "wFwwRpprrRRrRwFw",
    "wFwwRprrRrrrRwFw",
    "wFwRprRRrrrRwwFw",
    "wFwRrRrrrrrRwwFw",
    "wFwRrrrrrRRwwwFw",
    "wFwwRRRRRwwwwwFw",
    "wFwwwwwwwwwwwwFw",
    "wFwwwwwwwwwwwwFw",
    "wFFFFFFFFFFFFFFw",
    "wwwwwwwwwwwwwwww",
]

PICTURES['mainclass'] = TREE, _BEAN_IN_FRAME
PICTURES['mainhtml'] = TREE, [row.replace('F', 'f') for row in _BEAN_IN_FRAME]


def write_xpm(path, name, width, height, colours, rows):
    """colours: list of (key, '#RRGGBB' or None); rows: strings of keys."""
    cpp = len(colours[0][0])
    lines = ['/* XPM */', 'static const char *const %s_xpm[] = {' % name,
             '"%d %d %d %d",' % (width, height, len(colours), cpp)]
    for key, value in colours:
        lines.append('"%s c %s",' % (key, value if value else 'None'))
    for i, row in enumerate(rows):
        lines.append('"%s"%s' % (row, ',' if i + 1 < len(rows) else ''))
    lines.append('};')
    with open(path, 'w', encoding='ascii') as f:
        f.write('\n'.join(lines) + '\n')


def double(rows):
    """The grid at twice its size, its diagonal edges smoothed."""
    height, width = len(rows), len(rows[0])

    def at(x, y):
        return rows[min(max(y, 0), height - 1)][min(max(x, 0), width - 1)]

    out = []
    for y in range(height):
        top, bottom = [], []
        for x in range(width):
            p = at(x, y)
            up, down, left, right = at(x, y - 1), at(x, y + 1), at(x - 1, y), at(x + 1, y)
            top.append(left if left == up and left != down and up != right else p)
            top.append(right if up == right and up != left and right != down else p)
            bottom.append(left if down == left and down != right and left != up else p)
            bottom.append(right if right == down and right != up and down != left else p)
        out += [''.join(top), ''.join(bottom)]
    return out


def write_pixel_art(outdir, name, size, rows):
    width, height = size
    if len(rows) != height or any(len(r) != width for r in rows):
        sys.exit('%s: grid is not %dx%d' % (name, width, height))
    used = sorted(set(''.join(rows)), key=lambda k: list(PALETTE).index(k))
    if size == TREE and '.' in used:
        sys.exit('%s: tree pictures are drawn without a mask' % name)
    colours = [(k, PALETTE[k]) for k in used]
    write_xpm(os.path.join(outdir, name + '.xpm'), name, width, height, colours, rows)
    write_xpm(os.path.join(outdir, name + '@2x.xpm'), name + '_2x', 2 * width, 2 * height,
              colours, double(rows))


# ---------------------------------------------------------------------------
# Logo: a coffee bean between two curly braces on a rounded blue tile.


def _mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def _rgb(hexstr):
    return tuple(int(hexstr[i:i + 2], 16) / 255 for i in (1, 3, 5))


def _quad(p0, p1, p2, n=24):
    return [tuple((1 - t) ** 2 * p0[i] + 2 * (1 - t) * t * p1[i] + t * t * p2[i]
                  for i in (0, 1)) for t in (j / n for j in range(n + 1))]


def _brace_path():
    """Centre line of '{' in a box x in [-0.5, 0.5], y in [-1, 1]."""
    pts = []
    pts += _quad((0.5, -1.0), (0.0, -1.0), (0.0, -0.7))
    pts += [(0.0, -0.7), (0.0, -0.28)]
    pts += _quad((0.0, -0.28), (0.0, 0.0), (-0.45, 0.0))
    pts += _quad((-0.45, 0.0), (0.0, 0.0), (0.0, 0.28))
    pts += [(0.0, 0.28), (0.0, 0.7)]
    pts += _quad((0.0, 0.7), (0.0, 1.0), (0.5, 1.0))
    return pts


def _seg_dist2(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return qx * qx + qy * qy


class Logo:
    """The design in a unit box; sample(x, y) gives RGBA for a point in it."""

    TILE_TOP = _rgb('#4C8AD0')
    TILE_BOTTOM = _rgb('#1E4C8A')
    TILE_EDGE = _rgb('#143462')
    BEAN_DARK = _rgb('#4A2008')
    BEAN_MID = _rgb('#8E4C1C')
    BEAN_LIGHT = _rgb('#D89050')
    BEAN_SHINE = _rgb('#F4C890')
    CREASE = _rgb('#3A1804')
    BRACE = _rgb('#FFFFFF')

    def __init__(self, aspect=1.0, braces=True):
        # aspect = width / height; the box is [0, aspect] x [0, 1]
        self.w = aspect
        self.radius = 0.2
        self.border = 0.035
        cx = aspect / 2
        self.bean = (cx, 0.5, 0.32, 0.215, math.radians(-40))
        self.braces = []
        if braces:
            path = _brace_path()
            h, half_w, stroke = 0.30, 0.14, 0.055
            for sign, x0 in ((1, cx - 0.37), (-1, cx + 0.37)):
                pts = [(x0 + sign * px * half_w * 2 * 0.5, 0.5 + py * h) for px, py in path]
                xs = [p[0] for p in pts]
                ys = [p[1] for p in pts]
                box = (min(xs) - stroke, max(xs) + stroke, min(ys) - stroke, max(ys) + stroke)
                self.braces.append((pts, stroke / 2, box))

    def _in_tile(self, x, y):
        """Whether (x, y) is on the rounded tile, and how far inside its edge."""
        r = self.radius
        qx = min(max(x, r), self.w - r)
        qy = min(max(y, r), 1 - r)
        if (qx, qy) == (x, y):
            return True, min(x, y, self.w - x, 1 - y)
        d = math.hypot(x - qx, y - qy)
        return d <= r, r - d

    def sample(self, x, y):
        inside, depth = self._in_tile(x, y)
        if not inside:
            return (0, 0, 0, 0)
        col = _mix(self.TILE_TOP, self.TILE_BOTTOM, y)
        if depth < self.border:
            col = self.TILE_EDGE
        bean = self._bean(x, y)
        if bean:
            col = bean
        for pts, half, (x0, x1, y0, y1) in self.braces:
            if x0 <= x <= x1 and y0 <= y <= y1:
                # soft shadow first, then the stroke
                if any(_seg_dist2(x - 0.012, y - 0.018, *pts[i], *pts[i + 1]) <= half * half
                       for i in range(len(pts) - 1)):
                    col = _mix(col, (0, 0, 0), 0.35)
                if any(_seg_dist2(x, y, *pts[i], *pts[i + 1]) <= half * half
                       for i in range(len(pts) - 1)):
                    col = self.BRACE
        return col + (1.0,)

    def _bean(self, x, y):
        cx, cy, a, b, ang = self.bean
        dx, dy = x - cx, y - cy
        u = (dx * math.cos(ang) + dy * math.sin(ang)) / a
        v = (-dx * math.sin(ang) + dy * math.cos(ang)) / b
        r2 = u * u + v * v
        if r2 > 1:
            return None
        if r2 > 0.86:
            return self.BEAN_DARK
        # a rounded body lit from the upper left
        nz = math.sqrt(max(0.0, 1 - r2))
        nx = dx / a
        ny = dy / a
        light = (-0.45 * nx - 0.55 * ny + 0.70 * nz)
        col = _mix(self.BEAN_DARK, self.BEAN_MID, 0.4 + light)
        col = _mix(col, self.BEAN_LIGHT, (light - 0.55) * 2.2)
        # the crease, an S along the long axis, with a light lip
        crease = 0.34 * math.sin(math.pi * u * 0.92) * (1 - u * u) ** 0.3
        width = 0.13 * (1 - u * u) ** 0.5
        if abs(u) < 0.88:
            if abs(v - crease) < width:
                return self.CREASE
            if 0 < (v - crease) < width + 0.12:
                col = _mix(col, self.BEAN_SHINE, 0.55)
        if light > 0.82:
            col = _mix(col, self.BEAN_SHINE, (light - 0.82) * 5)
        return col


def render(design, width, height, samples):
    """RGBA rows (0..255) of the design scaled to width x height."""
    out = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = design.sample((px + (sx + 0.5) / samples) / width * design.w,
                                               (py + (sy + 0.5) / samples) / height)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = samples * samples
            alpha = acc[3] / n
            if alpha > 0:
                rgb = tuple(acc[i] / acc[3] for i in range(3))
            else:
                rgb = (0, 0, 0)
            row.append(tuple(int(round(c * 255)) for c in rgb) + (int(round(alpha * 255)),))
        out.append(row)
    return out


def write_logo_xpm(path, name, pixels):
    """Opaque where the tile is mostly covered, transparent elsewhere."""
    keys = [chr(c) for c in range(35, 127) if chr(c) not in '"\\']
    colours = {}
    rows = []
    for row in pixels:
        line = []
        for r, g, b, a in row:
            value = None if a < 128 else '#%02X%02X%02X' % (r, g, b)
            if value not in colours:
                colours[value] = None
            line.append(value)
        rows.append(line)
    if len(colours) > len(keys) ** 2:
        sys.exit('logo has too many colours')
    order = sorted(colours, key=lambda v: '' if v is None else v)
    names = {}
    for i, value in enumerate(order):
        names[value] = keys[i // len(keys)] + keys[i % len(keys)]
    height = len(pixels)
    width = len(pixels[0])
    write_xpm(path, name, width, height, [(names[v], v) for v in order],
              [''.join(names[v] for v in line) for line in rows])


def write_pngs(paths_by_size, pixels):
    """Writes the rendered icon at its own size and scaled down to the others."""
    height = len(pixels)
    width = len(pixels[0])
    with tempfile.TemporaryDirectory() as tmp:
        pam = os.path.join(tmp, 'icon.pam')
        with open(pam, 'wb') as f:
            f.write(b'P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n'
                    % (width, height))
            f.write(bytes(c for row in pixels for px in row for c in px))
        for size, path in paths_by_size.items():
            os.makedirs(os.path.dirname(path), exist_ok=True)
            resize = [] if size == width else ['-filter', 'Lanczos', '-resize', '%dx%d' % (size, size)]
            subprocess.run(['convert', pam] + resize + ['-strip', 'PNG32:' + path], check=True)


def main():
    outdir = os.path.join(ROOT, 'resources', 'icons')
    os.makedirs(outdir, exist_ok=True)
    for name, (size, rows) in PICTURES.items():
        write_pixel_art(outdir, name, size, rows)
    write_logo_xpm(os.path.join(outdir, 'logo.xpm'), 'logo',
                   render(Logo(aspect=67 / 65), 67, 65, 4))
    write_logo_xpm(os.path.join(outdir, 'logo@2x.xpm'), 'logo_2x',
                   render(Logo(aspect=67 / 65), 134, 130, 4))
    if '--no-png' not in sys.argv:
        sizes = (48, 64, 128, 256)
        write_pngs({n: os.path.join(ROOT, 'packaging', 'icons', 'hicolor', '%dx%d' % (n, n), 'apps',
                                    'vesk.png') for n in sizes},
                   render(Logo(), max(sizes), max(sizes), 3))


if __name__ == '__main__':
    main()
