#!/usr/bin/env bash
# Large sources in Vesk beside SciTE (and Geany when it is installed), in one run under
# one X server: generated Java sources with LF line ends of 1, 20 and 100 MB, each opened
# several times; the median time from launch to the file shown, and the peak resident
# memory. Then saving the 20 MB file back in Unix format against cp. SciTE and Geany
# count until their window is named after the file (they name it when the file is read in).
#   bench/editor.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build}"
runs="${2:-5}"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export XDG_CONFIG_HOME="$(mktemp -d)"
work="$(mktemp -d)"
trap 'rm -rf "$work" "$XDG_CONFIG_HOME"' EXIT
geany_limit=120
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# A Java source of about the given size in MB, LF line ends.
generate() {
  python3 - "$1" "$2" <<'EOF'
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
    f.write(b"}\n")
EOF
}

printf '%-6s %-6s %12s %14s %14s %14s\n' size editor median_s peak_rss_mb to_end_s keystroke_ms
for mb in 1 20 100; do
  file="$work/Big$mb.java"
  generate "$mb" "$file"

  times=(); rss=(); ends=(); keys=()
  for _ in $(seq "$runs"); do
    out="$("$build/bench_editoropen" "$file" 2>/dev/null)"
    times+=("$(awk '/open_seconds/ {print $2}' <<<"$out")")
    rss+=("$(awk '/peak_rss_kb/ {print $2}' <<<"$out")")
    ends+=("$(awk '/to_end_seconds/ {print $2}' <<<"$out")")
    keys+=("$(awk '/keystroke_ms/ {print $2}' <<<"$out")")
  done
  printf '%-6s %-6s %12s %14s %14s %14s\n' "${mb}MB" vesk "$(printf '%s\n' "${times[@]}" | median)" \
    "$(( $(printf '%s\n' "${rss[@]}" | median) / 1024 ))" \
    "$(printf '%s\n' "${ends[@]}" | median)" "$(printf '%s\n' "${keys[@]}" | median)"

  if command -v scite >/dev/null && command -v xwininfo >/dev/null; then
    times=(); rss=()
    for _ in $(seq "$runs"); do
      start=$(date +%s.%N)
      HOME="$XDG_CONFIG_HOME" scite "$file" >/dev/null 2>&1 &
      pid=$!
      # SciTE names its window after the file once the file is read in.
      until xwininfo -root -tree 2>/dev/null | grep -q "Big$mb.java"; do sleep 0.005; done
      end=$(date +%s.%N)
      rss+=("$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")")
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      times+=("$(echo "$end - $start" | bc -l)")
    done
    printf '%-6s %-6s %12s %14s\n' "${mb}MB" scite "$(printf '%s\n' "${times[@]}" | median)" \
      "$(( $(printf '%s\n' "${rss[@]}" | median) / 1024 ))"
  fi

  if command -v geany >/dev/null && command -v xwininfo >/dev/null; then
    # A Geany run that takes longer than the limit is given up, and the size's
    # remaining runs with it.
    times=(); rss=()
    for _ in $(seq "$runs"); do
      geany_config="$(mktemp -d -p "$work")"
      start=$(date +%s.%N)
      geany -c "$geany_config" -i "$file" >/dev/null 2>&1 &
      pid=$!
      deadline=$((SECONDS + geany_limit))
      until xwininfo -root -tree 2>/dev/null | grep -q "Big$mb.java - "; do
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.005
      done
      end=$(date +%s.%N)
      rss+=("$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")")
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      if [ "$SECONDS" -ge "$deadline" ]; then
        times=(">$geany_limit")
        break
      fi
      times+=("$(echo "$end - $start" | bc -l)")
    done
    printf '%-6s %-6s %12s %14s\n' "${mb}MB" geany "$(printf '%s\n' "${times[@]}" | median)" \
      "$(( $(printf '%s\n' "${rss[@]}" | median) / 1024 ))"
  fi
done
if ! command -v scite >/dev/null || ! command -v xwininfo >/dev/null; then
  echo "scite or xwininfo (x11-utils) not installed: SciTE not measured"
fi

"$build/bench_unixsave" "$work/Big20.java" "$runs"
