#!/usr/bin/env bash
# The output pane's benchmark (bench_outputpane) with a screen reader's bus active: an
# Xvfb and a session bus of its own, the accessibility bus with a screen reader said to
# be on, and a listener for the pane's text and caret reports as a screen reader
# registers them. Prints the benchmark's figures, then how many reports the listener
# received and how many characters they carried. The same benchmark runs first in the
# same X server without the accessibility bus: its figures come with the prefix no_bus_.
#   bench/outputpane-a11y.sh [BUILD_DIR]     (default: build/ of this tree)
set -Eeuo pipefail
self="$(realpath "$0")"
root="$(cd "$(dirname "$self")/.." && pwd)"
here="$root/tests/e2e"
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"
e2e_init "${1:-$root/build}" bench-outputpane-a11y
bench="$build/bench_outputpane"
[ -x "$bench" ] || fail "$bench is not built"

start_display none
start_session_bus
step "run bench_outputpane without the accessibility bus"
"$bench" | sed 's/^/no_bus_/'
start_accessibility_bus

step "start a listener for text reports"
"$python" - "$tmp/heard" >"$out/listener.log" 2>&1 <<'PY' &
import signal, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib
counts = {"reports": 0, "characters": 0}
def heard(event):
    counts["reports"] += 1
    if isinstance(event.any_data, str):
        counts["characters"] += len(event.any_data)
def stop(*_):
    with open(sys.argv[1], "w") as f:
        f.write(f"listener_reports {counts['reports']}\nlistener_characters {counts['characters']}\n")
    Atspi.event_quit()
listener = Atspi.EventListener.new(heard)
for kind in ("object:text-changed:insert", "object:text-changed:delete", "object:text-caret-moved"):
    listener.register(kind)
GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, stop)
print("listening", flush=True)
Atspi.event_main()
PY
listener_pid=$!
pids+=("$listener_pid")
listening() {
  grep -q listening "$out/listener.log"
}
wait_for 15 listening || fail "the listener did not start (see $out/listener.log)"

step "run bench_outputpane"
"$bench" --accessible
# The reports still on their way reach the listener before it counts.
sleep 2
kill -TERM "$listener_pid"
wait "$listener_pid" || true
cat "$tmp/heard"
