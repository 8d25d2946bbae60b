#!/usr/bin/env bash
# Every benchmark of Vesk in one run under one X server, and one table of their figures,
# with SciTE timed on the same files in the same run when it is installed (scite; the
# editors are driven through python3-xlib).
#   bench/run-all.sh [BUILD_DIR] [RUNS]      (default: build/ of this tree, 5 runs)
# Builds the benchmark programs first. The output of each benchmark is kept in
# BUILD_DIR/bench-results/. Timings of a Debug build are not the ones to compare: the
# table's heading names the build type. Every process started on the way is ended when
# the table is done (bench/reap.py), the session and accessibility buses the programs
# start for themselves included.
set -euo pipefail
self="$(realpath "$0")"
root="$(cd "$(dirname "$self")/.." && pwd)"
build="$(realpath -m "${1:-$root/build}")"
runs="${2:-5}"
cd "$root"

# --- build the benchmark programs (once, before the X server) ---------------------------
if [ -z "${VESK_BENCH_BUILT:-}" ]; then
  configure=(-DVESK_BENCH=ON)
  if [ ! -f "$build/CMakeCache.txt" ]; then
    configure+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    if command -v ninja >/dev/null; then configure+=(-G Ninja); fi
  fi
  targets=()
  for src in bench/bench_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
  echo "building ${targets[*]} in $build" >&2
  cmake -S . -B "$build" "${configure[@]}" >/dev/null
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
  export VESK_BENCH_BUILT=1
fi
if [ -z "${VESK_BENCH_REAPED:-}" ]; then
  export VESK_BENCH_REAPED=1
  exec python3 "$root/bench/reap.py" "$self" "$build" "$runs"
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$self" "$build" "$runs"
fi

results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"
XDG_CONFIG_HOME="$(mktemp -d)"
export XDG_CONFIG_HOME
export XDG_RUNTIME_DIR="$XDG_CONFIG_HOME/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

# Runs one benchmark, its output to results/NAME.txt; a benchmark that fails or is
# missing leaves its rows empty.
run() {
  local name="$1"
  shift
  echo "running $name" >&2
  if ! "$@" >"$results/$name.txt" 2>"$results/$name.err"; then
    echo "  $name failed; see $results/$name.err" >&2
  fi
}
program() { # a benchmark program, when it is built
  if [ -x "$build/$1" ]; then
    run "$1" "$build/$1" "${@:2}"
  else
    echo "  $1 is not built here" >&2
    : >"$results/$1.txt"
  fi
}

run startup bench/startup.sh "$build" "$runs"
run editor bench/editor.sh "$build" "$runs"
program bench_outputpane
run outputpane_a11y bench/outputpane-a11y.sh "$build"
program bench_outofdate
program bench_compile_latency
program bench_build "$runs"
program bench_packaged "$runs"
QT_QPA_PLATFORM=offscreen program bench_search "$runs"
QT_QPA_PLATFORM=offscreen program bench_navigation "$runs"
QT_QPA_PLATFORM=offscreen program bench_debug "$runs"
QT_QPA_PLATFORM=offscreen program bench_analysis "$runs"

# --- the table --------------------------------------------------------------------------
# The value after KEY on the line that starts with it ("key value" or "key median value").
value() { # file key
  awk -v key="$2" '$1 == key { print ($2 == "median" ? $3 : $2); exit }' "$results/$1.txt"
}
# The figure KEY of the editor table's row for SIZE and EDITOR (its heading names them).
editor_value() { # size editor key
  awk -v size="$1" -v ed="$2" -v key="$3" '
    $1 == "size" { for (i = 1; i <= NF; i++) col[$i] = i }
    $1 == size && $2 == ed && (key in col) { print $col[key]; exit }' "$results/editor.txt"
}
# Numbers to the given decimals; a missing figure shows as "-", a given-up run as is.
num() { # value decimals
  case "$1" in
  "") echo "-" ;;
  ">"* | *[!0-9.]*) echo "$1" ;;
  *) LC_ALL=C printf "%.${2}f" "$1" ;;
  esac
}
row() {
  printf '%-46s %9s %9s %9s   %s\n' "$@"
}
# Vesk's figure over SciTE's, when there are both.
times() { # vesk scite
  case "$1$2" in
  *[!0-9.]* | "") echo "" ;;
  *) if [ -n "$1" ] && [ -n "$2" ]; then LC_ALL=C awk -v a="$1" -v b="$2" \
    'BEGIN { if (b > 0) printf "%.2f", a / b }'; fi ;;
  esac
}
# One row of the editor table: Vesk, SciTE, Vesk over SciTE, the goal.
editor_row() { # label size key decimals goal
  local vesk scite
  vesk="$(editor_value "$2" vesk "$3")"
  scite="$(editor_value "$2" scite "$3")"
  row "$1" "$(num "$vesk" "$4")" "$(num "$scite" "$4")" "$(times "$vesk" "$scite")" "$5"
}

build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
echo
echo "Vesk benchmarks: ${build_type:-default} build in $build, $(nproc) CPUs, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "medians of $runs runs (startup, files) or of the benchmark's own rounds"
echo
row "" "Vesk" "SciTE" "x SciTE" "goal"
vesk_start="$(awk '/^vesk +median start:/ {print $4}' "$results/startup.txt")"
scite_start="$(awk '/^scite +median start:/ {print $4}' "$results/startup.txt")"
row "start-up to the main window painted (s)" "$(num "$vesk_start" 3)" \
  "$(num "$scite_start" 3)" "$(times "$vesk_start" "$scite_start")" "no slower than SciTE"
echo "editors of $(value editor editor_size) pixels; times from the start or the key to the paint"
for mb in 1 20 100; do
  goal() { [ "$mb" = 100 ] && echo "$1" || echo ""; }
  editor_row "open a ${mb} MB source, painted (s)" "${mb}MB" open_seconds 3 "no slower than SciTE"
  editor_row "  first key after opening (ms)" "${mb}MB" first_key_ms 1 "$(goal "at most 2 x SciTE")"
  editor_row "  median key of 20 (ms)" "${mb}MB" median_key_ms 1 ""
  editor_row "  worst key of 20 (ms)" "${mb}MB" worst_key_ms 1 ""
  editor_row "  Ctrl+End, colouring and line numbers (ms)" "${mb}MB" to_end_ms 1 \
    "$(goal "under 100")"
  editor_row "  Find a word on the last line (ms)" "${mb}MB" find_ms 1 "$(goal "at most 1.0 x SciTE")"
  editor_row "  peak memory after one key (MB)" "${mb}MB" peak_after_key_mb 0 \
    "$(goal "at most SciTE's")"
  editor_row "  peak memory at the end (MB)" "${mb}MB" peak_end_mb 0 "after all of the above"
done
save="$(value editor save_seconds)"
copy="$(value editor cp_seconds)"
ratio="$(value editor ratio)"
row "save 20 MB in Unix format after an edit (s)" "$(num "$save" 3)" "" "" \
  "within 3 x cp: cp $(num "$copy" 3) s, ratio $(num "$ratio" 2)"
row "a compile's 10 MB of output shown (ms)" \
  "$(num "$(value bench_outputpane compile_output_10MB_painted_ms)" 0)" "" "" \
  "within 1000, painted; emptied in $(num "$(value bench_outputpane clear_10MB_ms)" 0) ms"
row "the same, a screen reader's bus on (ms)" \
  "$(num "$(value outputpane_a11y compile_output_10MB_painted_ms)" 0)" "" "" \
  "within 1000; no bus $(num "$(value outputpane_a11y no_bus_compile_output_10MB_painted_ms)" 0) ms; $(value outputpane_a11y listener_reports) reports heard"
row "out-of-date scan of 10,000 sources (ms)" \
  "$(num "$(value bench_outofdate out_of_date_scan_ms)" 1)" "" "" \
  "within 100; whole Rebuild All $(num "$(value bench_outofdate rebuild_all_nothing_to_do_ms)" 1) ms"
row "javac's end to \"File Compiled...\" shown (ms)" \
  "$(num "$(value bench_compile_latency javac_end_to_file_compiled_on_screen_ms)" 1)" "" "" \
  "under 20"
row "javac itself, one small file (ms)" \
  "$(num "$(value bench_compile_latency javac_one_small_file_ms)" 0)" "" "" \
  "for scale"
row "F7 on a small source, to its class file (ms)" \
  "$(num "$(value bench_build f7_small_source_ms)" 0)" "" "" \
  "at most 0.25 x javac $(num "$(value bench_build javac_small_source_ms)" 0) ms: $(num "$(value bench_build f7_ratio)" 2) x"
for n in 10 200 1000; do
  row "Rebuild All of $n stale sources (ms)" \
    "$(num "$(value bench_build rebuild_${n}_ms)" 0)" "" "" \
    "at most 1.5 x one javac $(num "$(value bench_build javac_${n}_ms)" 0) ms: $(num "$(value bench_build rebuild_${n}_ratio)" 2) x"
done
pk() { value bench_packaged "$1"; }
row "Rebuild All, $(pk sources) sources in 17 packages, warm (ms)" \
  "$(num "$(pk rebuild_packaged_warm_ms)" 0)" "" "" \
  "at most 1.0 x one javac -d $(num "$(pk javac_d_ms)" 0) ms: $(num "$(pk rebuild_packaged_warm_ratio)" 2) x"
row "  the first after opening the project (ms)" \
  "$(num "$(pk rebuild_packaged_first_ms)" 0)" "" "" \
  "at most 1.5 x one javac -d: $(num "$(pk rebuild_packaged_first_ratio)" 2) x"
row "  with three errors, warm (ms)" \
  "$(num "$(pk rebuild_packaged_errors_ms)" 0)" "" "" \
  "at most 1.5 x one javac -d $(num "$(pk javac_d_errors_ms)" 0) ms: $(num "$(pk rebuild_packaged_errors_ratio)" 2) x"
row "  the warm compiler off, javac per file (ms)" \
  "$(num "$(pk rebuild_packaged_per_file_ms)" 0)" "" "" \
  "for scale: $(num "$(pk rebuild_packaged_per_file_ratio)" 2) x one javac -d"
row "F7, the first after opening, at once (ms)" \
  "$(num "$(pk f7_first_at_once_ms)" 0)" "" "" \
  "at most 0.5 x a plain javac $(num "$(pk javac_one_source_ms)" 0) ms: $(num "$(pk f7_first_at_once_ratio)" 2) x"
row "  a second after opening (ms)" "$(num "$(pk f7_first_after_1s_ms)" 0)" "" "" \
  "at most 0.5 x: $(num "$(pk f7_first_after_1s_ratio)" 2) x"
row "  warm (ms)" "$(num "$(pk f7_warm_ms)" 0)" "" "" "$(num "$(pk f7_warm_ratio)" 2) x a plain javac"
row "Rebuild All of 200 independent sources, the first after opening (ms)" \
  "$(num "$(pk rebuild_200_first_ms)" 0)" "" "" \
  "at most 1.0 x one javac $(num "$(pk javac_200_ms)" 0) ms: $(num "$(pk rebuild_200_first_ratio)" 2) x"
for kind in literal regex; do
  row "Find in Files, a $kind, last hit shown (ms)" \
    "$(num "$(value bench_search ${kind}_last_shown_ms)" 1)" "" "" \
    "at most 1.0 x rg $(num "$(value bench_search ${kind}_rg_ms)" 1) ms: $(num "$(value bench_search ${kind}_ratio)" 2) x"
  row "  first hit painted (ms)" "$(num "$(value bench_search ${kind}_first_painted_ms)" 1)" "" "" \
    "within 50; $(value bench_search ${kind}_hits) hits in $(value bench_search tree_files) files of $(num "$(value bench_search tree_mb)" 0) MB"
  row "  peak memory added by the search (MB)" \
    "$(num "$(value bench_search ${kind}_peak_growth_mb)" 1)" "" "" "bounded by the hits kept, not the tree"
done
row "Debug to the first breakpoint in main (ms)" \
  "$(num "$(value bench_debug debug_to_first_breakpoint_ms)" 0)" "" "" \
  "at most 1.5 x java $(num "$(value bench_debug java_start_ms)" 0) ms: $(num "$(value bench_debug debug_start_ratio)" 2) x; load $(value bench_debug load_average_before) to $(value bench_debug load_average_after)"
row "a step to the new line marked (ms)" \
  "$(num "$(value bench_debug step_to_line_marked_ms)" 1)" "" "" \
  "within 50; worst $(num "$(value bench_debug step_to_line_marked_worst_ms)" 1) ms"
row "the Variables of a frame of 50 locals (ms)" \
  "$(num "$(value bench_debug variables_50_locals_ms)" 1)" "" "" "within 100"
row "Run Tests of 200 small tests (ms)" \
  "$(num "$(value bench_debug run_tests_200_ms)" 0)" "" "" \
  "at most 1.5 x JUnit's console $(num "$(value bench_debug junit_console_200_ms)" 0) ms: $(num "$(value bench_debug run_tests_ratio)" 2) x"
row "Go to Definition in a program in packages (ms)" \
  "$(num "$(value bench_navigation goto_definition_ms)" 0)" "" "" \
  "within 100; javac attributes the 9,000-line source in $(num "$(value bench_navigation javac_attribute_long_ms)" 0) ms"
row "Find Usages of a hub's method (ms)" \
  "$(num "$(value bench_navigation find_usages_hub_ms)" 0)" "" "" \
  "within 1000; rg -w $(num "$(value bench_navigation rg_word_ms)" 0) ms (text, not javac's model)"
an() { value bench_analysis "$1"; }
row "live diagnostics after the last key (ms)" \
  "$(num "$(an diagnostics_after_key_ms)" 0)" "" "" \
  "at most 300; $(an long_source_lines) lines, $(an sources) sources; the pause is 250 of it"
row "  90th percentile (ms)" "$(num "$(an diagnostics_after_key_p90_ms)" 0)" "" "" \
  "javac's own parse and attribution of it $(num "$(an javac_parse_attribute_ms)" 0) ms"
row "completion list after Ctrl+Space (ms)" "$(num "$(an completion_ms)" 0)" "" "" \
  "at most 100; 90th percentile $(num "$(an completion_p90_ms)" 0) (at most 200)"
row "longest stall typing 10 keys a second (ms)" \
  "$(num "$(an typing_longest_stall_ms)" 1)" "" "" \
  "at most 16; 99th percentile $(num "$(an typing_p99_stall_ms)" 1) ms, $(an typing_keys) keys"
row "the code model's memory, peak (MB)" "$(num "$(an service_peak_mb)" 0)" "" "" \
  "at most 1024; $(num "$(an service_rss_mb)" 0) MB at the end"
row "the editor's memory, the long source open, Live Analysis off (Pss, MB)" \
  "$(num "$(an editor_off_pss_mb)" 0)" "" "" \
  "on: $(num "$(an editor_on_pss_mb)" 0), off again: $(num "$(an editor_off_again_pss_mb)" 0), before the open: $(num "$(an editor_before_open_pss_mb)" 0); load $(an load_average)"
if ! command -v rg >/dev/null; then
  echo "ripgrep is not installed (Debian: ripgrep): Find in Files has no figure to compare with"
fi
if ! command -v scite >/dev/null; then
  echo "SciTE is not installed (Debian: scite): its column is empty"
fi
if ! /usr/bin/python3 -c "import Xlib.ext.damage, Xlib.ext.xtest" 2>/dev/null; then
  echo "python3-xlib is missing (Debian: python3-xlib): start-up and the editors were not timed"
fi
