#!/usr/bin/python3
"""Times an editor as its user feels it, from outside the program, under the X server of
$DISPLAY. The program is started, then driven with keys sent through the XTEST extension
while the DAMAGE extension reports what it paints: every time is from the start or the
input to the first paint of the program's editor (a paint narrower than a few pixels, a
caret's, does not count). Vesk runs as bench_vesk, which makes its editor the size asked
for; SciTE is given the window that makes its editor that size, with its line numbers
shown as Vesk's are, no blinking caret and a Find dialog that stays open as Vesk's does.

  xprobe.py startup --program vesk|scite [--build DIR]
      start_seconds      from the start of the program to its main window painted
  xprobe.py calibrate --file FILE
      menu_height        where SciTE's editor starts in its window (its menu bar's height)
  xprobe.py editor --program vesk|scite --file FILE --word WORD [--editor WxH]
                   [--menu-height N] [--build DIR] [--keys N]
      open_seconds       from the start of the program on FILE to the text painted
      first_key_ms       a character typed 0.5 s after that, at the caret (the text's start)
      median_key_ms, worst_key_ms  over N characters typed so, one every 50 ms
      peak_after_key_mb  the program's peak resident memory after the first key
      to_end_ms          Ctrl+End, the view to the text's end (then Ctrl+Home back)
      find_ms            from Enter in the program's Find dialog, WORD typed there and
                         the search going down from the text's start, to the match painted
      peak_end_mb        the peak resident memory at the end

The program is ended (SIGKILL) before the script ends. Needs python3-xlib.
"""

import argparse
import os
import select
import signal
import statistics
import subprocess
import sys
import time

from Xlib import X, XK, display as xdisplay
from Xlib.ext import damage, xtest

SETTLE_SECONDS = 0.5
KEY_INTERVAL = 0.05
NARROW = 4  # damage narrower or lower than this is a caret's
TIMEOUT = 120.0


class Probe:
    """The X connection: new top-level windows, their titles, and what they paint."""

    def __init__(self):
        self.d = xdisplay.Display()
        for ext in ("XTEST", "DAMAGE"):
            if not self.d.has_extension(ext):
                raise SystemExit(f"xprobe: the X server has no {ext} extension")
        self.d.damage_query_version()
        # Windows that go before they are watched, or that cannot be (input only), are
        # no error of the program's.
        self.d.set_error_handler(lambda *args: None)
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()
        self.title_atoms = {self.d.intern_atom("_NET_WM_NAME"), self.d.intern_atom("WM_NAME")}
        self.windows = []  # new top-level windows, in the order they came
        self.titles = {}  # window id: its title
        self.titled = {}  # window id: when its title first held the name looked for
        self.paints = {}  # window id: [(time, x, y, width, height)]
        self.name = None

    def pump(self, timeout):
        """Takes in the events that come within timeout seconds (0: those there now)."""
        deadline = time.monotonic() + timeout
        while True:
            while self.d.pending_events():
                self.handle(self.d.next_event())
            left = deadline - time.monotonic()
            if left <= 0:
                return
            select.select([self.d.fileno()], [], [], min(left, 0.05))

    def handle(self, event):
        now = time.monotonic()
        if event.type == X.CreateNotify and event.parent == self.root:
            window = event.window
            self.windows.append(window)
            self.paints[window.id] = []
            try:
                # Watched from its creation: its first paint may come at once.
                window.change_attributes(event_mask=X.PropertyChangeMask)
                window.damage_create(damage.DamageReportRawRectangles)
                self.read_title(window, now)
            except Exception:
                pass
        elif event.type == X.PropertyNotify and event.atom in self.title_atoms:
            self.read_title(event.window, now)
        elif event.type == self.d.extension_event.DamageNotify:
            area = event.area
            if area.width >= NARROW and area.height >= NARROW:
                self.paints.setdefault(event.drawable.id, []).append(
                    (now, area.x, area.y, area.width, area.height))

    def read_title(self, window, now):
        title = ""
        for atom in ("_NET_WM_NAME", "WM_NAME"):
            try:
                prop = window.get_full_property(self.d.intern_atom(atom), X.AnyPropertyType)
            except Exception:
                prop = None
            if prop and prop.value:
                value = prop.value
                title = value.decode("utf-8", "replace") if isinstance(value, bytes) else str(value)
                break
        self.titles[window.id] = title
        if self.name and self.name in title and window.id not in self.titled:
            self.titled[window.id] = now

    def main_window(self, deadline):
        """The first new window whose title holds the name looked for."""
        while time.monotonic() < deadline:
            for window in self.windows:
                if window.id in self.titled:
                    return window
            self.pump(0.005)
        raise SystemExit(f"xprobe: no window titled with {self.name}")

    def first_paint(self, window, rect, since, what):
        """When the window first painted in rect at or after since (waits for it)."""
        x, y, w, h = rect
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            for (t, px, py, pw, ph) in self.paints.get(window.id, []):
                if t >= since and px < x + w and px + pw > x and py < y + h and py + ph > y:
                    return t
            self.pump(0.01)
        raise SystemExit(f"xprobe: nothing painted after {what}")

    def dialog(self, title, deadline):
        """A window titled so that is shown, given the keyboard (a window manager would)."""
        while time.monotonic() < deadline:
            self.pump(0.01)
            for window in reversed(self.windows):
                if self.titles.get(window.id) != title:
                    continue
                try:
                    if window.get_attributes().map_state != X.IsViewable:
                        continue
                except Exception:
                    continue
                window.set_input_focus(X.RevertToParent, X.CurrentTime)
                self.d.sync()
                return window
        raise SystemExit(f"xprobe: no {title} window came up")

    def keycode(self, keysym_name):
        return self.d.keysym_to_keycode(XK.string_to_keysym(keysym_name))

    def press(self, keysym_name, modifiers=()):
        mods = [self.keycode(m) for m in modifiers]
        for code in mods:
            xtest.fake_input(self.d, X.KeyPress, code)
        code = self.keycode(keysym_name)
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        for code in reversed(mods):
            xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def type_text(self, text):
        for ch in text:
            if ch.isupper():
                self.press(ch, ("Shift_L",))
            else:
                self.press(ch)
            self.pump(0.01)

    def focus(self, window, rect):
        """The pointer over the editor and the keyboard on its window."""
        x, y, w, h = rect
        origin = self.root.translate_coords(window, 0, 0)
        xtest.fake_input(self.d, X.MotionNotify, x=origin.x + x + w // 2, y=origin.y + y + h // 2)
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()


def peak_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def scite_command(width, height, files):
    return ["scite", "-position.left=0", "-position.top=0", f"-position.width={width}",
            f"-position.height={height}", "-tabbar.visible=0", "-toolbar.visible=0",
            "-statusbar.visible=0", "-line.margin.visible=1", "-caret.period=0",
            "-save.session=0", "-save.recent=0", "-load.on.activate=0",
            "-check.if.already.open=0", "-find.use.strip=0", "-find.close.on.find=0"] + files


class Program:
    """A program started for one measurement, ended when it is done."""

    def __init__(self, command):
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        try:
            os.kill(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()


def startup(args):
    probe = Probe()
    if args.program == "vesk":
        probe.name, command = "Vesk", [os.path.join(args.build, "vesk")]
    else:
        probe.name, command = "SciTE", scite_command(800, 600, [])
    with Program(command) as program:
        window = probe.main_window(program.started + TIMEOUT)
        shown = probe.first_paint(window, (0, 0, 1 << 15, 1 << 15), program.started,
                                  "starting")
        print(f"start_seconds {shown - program.started:.4f}")


def calibrate(args):
    """SciTE's editor starts below its menu bar: the paint of a key typed on the first
    line tells where."""
    probe = Probe()
    probe.name = os.path.basename(args.file)
    everything = (0, 0, 1 << 15, 1 << 15)
    with Program(scite_command(800, 600, [args.file])) as program:
        window = probe.main_window(program.started + TIMEOUT)
        probe.first_paint(window, everything, probe.titled[window.id], "opening")
        probe.pump(SETTLE_SECONDS)
        probe.focus(window, (0, 0, 800, 600))
        probe.pump(0.2)
        sent = time.monotonic()
        probe.press("x")
        probe.first_paint(window, everything, sent, "a key")
        probe.pump(0.2)
        print(f"menu_height {min(p[2] for p in probe.paints[window.id] if p[0] >= sent)}")


def editor(args):
    width, height = (int(n) for n in args.editor.split("x"))
    probe = Probe()
    probe.name = os.path.basename(args.file)
    if args.program == "vesk":
        command = [os.path.join(args.build, "bench_vesk"), f"--editor-size={width}x{height}",
                   args.file]
    else:
        command = scite_command(width, height + args.menu_height, [args.file])
    with Program(command) as program:
        window = probe.main_window(program.started + TIMEOUT)
        if args.program == "vesk":
            line = program.process.stdout.readline().decode().split()
            if len(line) != 5 or line[0] != "editor":
                raise SystemExit("xprobe: bench_vesk did not say where its editor is")
            rect = tuple(int(n) for n in line[1:])
        else:
            rect = (0, args.menu_height, width, height)
        # Both programs name their window after the file once it is read, then paint it.
        shown = probe.first_paint(window, rect, probe.titled[window.id], "opening")
        print(f"open_seconds {shown - program.started:.4f}")
        print(f"editor {rect[2]}x{rect[3]}")
        probe.pump(SETTLE_SECONDS)
        probe.focus(window, rect)
        probe.pump(0.2)

        def timed(keysym, modifiers=(), what="a key"):
            probe.pump(0)
            sent = time.monotonic()
            probe.press(keysym, modifiers)
            return (probe.first_paint(window, rect, sent, what) - sent) * 1000

        keys = []
        for i in range(args.keys):
            keys.append(timed("x"))
            if i == 0:
                print(f"peak_after_key_mb {peak_mb(program.process.pid):.0f}")
            probe.pump(KEY_INTERVAL)
        print(f"first_key_ms {keys[0]:.2f}")
        print(f"median_key_ms {statistics.median(keys):.2f}")
        print(f"worst_key_ms {max(keys):.2f}")

        print(f"to_end_ms {timed('End', ('Control_L',), 'Ctrl+End'):.2f}")
        probe.pump(SETTLE_SECONDS)
        probe.press("Home", ("Control_L",))
        probe.pump(SETTLE_SECONDS)

        probe.press("f", ("Control_L",))
        probe.dialog("Find", time.monotonic() + 10)
        probe.pump(SETTLE_SECONDS)
        # What the field holds (the word at the caret) is replaced by the word.
        probe.press("a", ("Control_L",))
        probe.type_text(args.word)
        probe.pump(SETTLE_SECONDS)
        print(f"find_ms {timed('Return', (), 'Find'):.2f}")
        probe.pump(SETTLE_SECONDS)
        if args.shot:
            subprocess.run(["import", "-window", "root", args.shot], check=False)
        print(f"peak_end_mb {peak_mb(program.process.pid):.0f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    start = commands.add_parser("startup")
    start.add_argument("--program", required=True, choices=["vesk", "scite"])
    start.add_argument("--build", default="build")
    cal = commands.add_parser("calibrate")
    cal.add_argument("--file", required=True)
    edit = commands.add_parser("editor")
    edit.add_argument("--program", required=True, choices=["vesk", "scite"])
    edit.add_argument("--file", required=True)
    edit.add_argument("--word", required=True)
    edit.add_argument("--editor", default="800x600")
    edit.add_argument("--menu-height", type=int, default=0)
    edit.add_argument("--build", default="build")
    edit.add_argument("--keys", type=int, default=20)
    edit.add_argument("--shot", help="a picture of the screen after Find, to this file")
    args = parser.parse_args()
    {"startup": startup, "calibrate": calibrate, "editor": editor}[args.command](args)
    sys.stdout.flush()


if __name__ == "__main__":
    main()
