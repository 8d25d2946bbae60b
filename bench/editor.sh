#!/usr/bin/env bash
# Large sources in Vesk beside SciTE, as their user feels them, in one run under one X
# server: generated Java sources with LF line ends of 1, 20 and 100 MB, one word on their
# last line. Each program opens each file RUNS times, the two taking turns so that the
# load of the machine falls on both, with editors of one size (bench/xprobe.py: times to
# the paint, keys, Ctrl+End, Find, peak memory). One row of medians for each size and
# program. Then saving the 20 MB file back in Unix format against cp (bench_unixsave).
#   bench/editor.sh [BUILD_DIR] [RUNS]
# Needs python3-xlib for /usr/bin/python3; SciTE's rows need scite.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(realpath -m "${1:-build}")"
runs="${2:-5}"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi
python=/usr/bin/python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
editor_size=800x600
word=needleWord
median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]}'; }

# A Java source of about the given size in MB, LF line ends, the word on its last line.
generate() {
  "$python" - "$1" "$2" "$word" <<'PY'
import sys
size = int(sys.argv[1]) * 1024 * 1024
block = "".join(
    "    /** Returns the value %d times two. */\n"
    "    public static int twice%d(int value) {\n"
    "        return value * 2 + %d; // keep it simple\n"
    "    }\n\n" % (i, i, i) for i in range(1000)).encode()
with open(sys.argv[2], "wb") as f:
    f.write(b"public class Big {\n")
    written = 0
    while written < size:
        f.write(block)
        written += len(block)
    f.write(b"    int %s;\n}\n" % sys.argv[3].encode())
PY
}

if ! "$python" -c "import Xlib.ext.damage, Xlib.ext.xtest" 2>/dev/null; then
  echo "python3-xlib is not installed (Debian: python3-xlib): the editors were not measured"
  programs=()
else
  programs=(vesk)
  if command -v scite >/dev/null; then
    programs+=(scite)
  else
    echo "scite is not installed (Debian: scite): SciTE was not measured"
  fi
fi
menu=0
if [[ " ${programs[*]} " == *" scite "* ]]; then
  generate 1 "$work/Menu.java"
  menu="$("$python" "$here/xprobe.py" calibrate --file "$work/Menu.java" |
    awk '/menu_height/ {print $2}')"
fi

keys=(open_seconds first_key_ms median_key_ms worst_key_ms to_end_ms find_ms
  peak_after_key_mb peak_end_mb)
printf '%-6s %-6s' size editor
printf ' %s' "${keys[@]}"
printf '\n'
for mb in 1 20 100; do
  file="$work/Big$mb.java"
  generate "$mb" "$file"
  for _ in $(seq "$runs"); do
    for program in "${programs[@]}"; do
      if ! "$python" "$here/xprobe.py" editor --program "$program" --file "$file" \
        --word "$word" --editor "$editor_size" --menu-height "$menu" --build "$build" \
        >>"$work/$program-$mb.txt" 2>>"$work/errors.txt"; then
        echo "$program on $mb MB failed: $(tail -n 1 "$work/errors.txt")" >&2
      fi
    done
  done
  for program in "${programs[@]}"; do
    printf '%-6s %-6s' "${mb}MB" "$program"
    for key in "${keys[@]}"; do
      printf ' %s' "$(awk -v k="$key" '$1 == k {print $2}' "$work/$program-$mb.txt" 2>/dev/null |
        median)"
    done
    printf '\n'
  done
done
echo "editor_size $editor_size"

"$build/bench_unixsave" "$work/Big20.java" "$runs"
