#!/usr/bin/env bash
# Takes the screenshots of Vesk on a dark desktop at a scale factor of 2 that docs/ shows
# (docs/dark-scale2.png on a large screen, docs/dark-scale2-small-screen.png on one of
# 1280 by 1024 with the Edit menu open):
# a project with an editor, compiler messages and a brace matched, under an X server of
# its own (Xvfb), the dark palette coming from qt6ct's "darker" colour scheme as a desktop
# configured with it gives it.
#   scripts/screenshot-dark.sh [BUILD_DIR]     (default: build)
# Needs Xvfb, xdotool, ImageMagick, javac and qt6ct (Debian packages xvfb, xdotool,
# imagemagick, openjdk-17-jdk-headless, qt6ct).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
vesk="$build/vesk"
scheme=/usr/share/qt6ct/colors/darker.conf
for tool in Xvfb xdotool import javac; do
  command -v "$tool" >/dev/null || { echo "screenshot-dark.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$vesk" ] || { echo "screenshot-dark.sh: no $vesk (build first)" >&2; exit 1; }
[ -f "$scheme" ] || { echo "screenshot-dark.sh: qt6ct is missing (apt-get install qt6ct)" >&2; exit 1; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The desktop's settings: qt6ct with the dark scheme; Vesk's profile names the project.
mkdir -p "$work/config/qt6ct" "$work/src"
cat >"$work/config/qt6ct/qt6ct.conf" <<EOF
[Appearance]
color_scheme_path=$scheme
custom_palette=true
style=Fusion
EOF
cat >"$work/src/Hello.java" <<'EOF'
/** Says hello, and counts. */
public class Hello {
    private static final String GREETING = "Hello, world";

    public static void main(String[] args) {
        int count = args.length;
        for (int i = 0; i < count; i++) {
            System.out.println(GREETING + " " + args[i]);
        }
        System.out.println(total);
    }
}
EOF
# A project file: its format is the archive's (a count, then length-prefixed strings).
python3 - "$work/src" <<'EOF'
import os, sys
src = sys.argv[1]
def s(text):
    b = text.encode()
    return bytes([len(b)]) + b
files = [os.path.join(src, 'Hello.java')]
data = bytes([2, 0, 0, 0, len(files), 0]) + b''.join(s(f) for f in files) + s(files[0]) + s('')
open(os.path.join(src, 'Hello.vesk'), 'wb').write(data)
EOF

export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORMTHEME=qt6ct QT_SCALE_FACTOR=2

# An X server of the given size with Vesk on the project; $win is its main window.
start() { # WIDTHxHEIGHT
  rm -f "$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
  rm -f "$work/config/Vesk.ini"
  (cd "$work/src" && exec "$vesk" Hello.vesk Hello.java) >"$work/vesk.log" 2>&1 &
  pids+=($!)
  win="$(wait_for '^Vesk')"
}
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}

wait_for() { # a window whose name matches
  for _ in $(seq 200); do
    xdotool search --name "$1" 2>/dev/null | head -n 1 && return 0
    sleep 0.1
  done
  echo "screenshot-dark.sh: no window named $1" >&2
  cat "$work/vesk.log" >&2
  exit 1
}

# 1. A large screen: the window 1200 by 740 at the scale of 2 (X's pixels twice that).
start 2400x1500
xdotool windowsize "$win" 2400 1480 windowmove "$win" 0 0
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null || true
# Compile: javac's message about the unknown name goes to the output pane. Then the
# caret goes after the brace that opens main's body (Go to Line 5, End), which is shown
# matched with its partner; Num Lock on shows in its pane.
xdotool key F7
sleep 5
xdotool key ctrl+g
sleep 1
xdotool type 5
xdotool key Return End Num_Lock
sleep 1
import -window root -crop 2400x1480+0+0 "$root/docs/dark-scale2.png"
xdotool key Num_Lock
echo "screenshot-dark.sh: wrote docs/dark-scale2.png"
stop

# 2. A screen of 1280 by 1024 at the scale of 2: the editor window fits the editor area,
# the Edit menu shows its disabled items plainly, the tree's pictures on its paper.
start 1280x1024
xdotool windowsize "$win" 1280 1024 windowmove "$win" 0 0
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null || true
xdotool key alt+e
sleep 1
import -window root "$root/docs/dark-scale2-small-screen.png"
xdotool key Escape
echo "screenshot-dark.sh: wrote docs/dark-scale2-small-screen.png"
