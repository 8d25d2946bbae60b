#!/usr/bin/env bash
# Start-up of Vesk beside SciTE, in one run under one X server, the two taking turns:
# the median of several starts each, from launch to the main window painted
# (bench/xprobe.py startup).
#   bench/startup.sh [BUILD_DIR] [RUNS]
# Needs python3-xlib for /usr/bin/python3; SciTE's figure needs scite.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath -m "${1:-build}")"
runs="${2:-7}"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
python=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]}'; }

if ! "$python" -c "import Xlib.ext.damage, Xlib.ext.xtest" 2>/dev/null; then
  echo "python3-xlib is not installed (Debian: python3-xlib): start-up was not measured"
  exit 0
fi
programs=(vesk)
if command -v scite >/dev/null; then
  programs+=(scite)
else
  echo "scite is not installed (Debian: scite): SciTE was not measured"
fi
for _ in $(seq "$runs"); do
  for program in "${programs[@]}"; do
    "$python" "$here/xprobe.py" startup --program "$program" --build "$build" |
      awk '/start_seconds/ {print $2}' >>"$work/$program.txt"
  done
done
for program in "${programs[@]}"; do
  printf '%-5s median start: %s s\n' "$program" "$(median <"$work/$program.txt")"
done
