#!/usr/bin/env bash
# Start-up of Vesk beside SciTE, in one run under one X server: the median of several
# starts each, from launch to the main window shown.
#   bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build="${1:-build}"
runs="${2:-7}"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export XDG_CONFIG_HOME="$(mktemp -d)"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

vesk_times=()
for _ in $(seq "$runs"); do
  vesk_times+=("$("$build/bench_startup" 2>/dev/null | awk '/startup_seconds/ {print $2}')")
done
echo "vesk  median start: $(printf '%s\n' "${vesk_times[@]}" | median) s"

if command -v scite >/dev/null && command -v xwininfo >/dev/null; then
  scite_times=()
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    scite >/dev/null 2>&1 &
    pid=$!
    until xwininfo -root -tree 2>/dev/null | grep -q '"SciTE"\|SciTE'; do sleep 0.005; done
    end=$(date +%s.%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    scite_times+=("$(echo "$end - $start" | bc -l)")
  done
  echo "scite median start: $(printf '%s\n' "${scite_times[@]}" | median) s"
else
  echo "scite or xwininfo (x11-utils) not installed: SciTE not measured"
fi
