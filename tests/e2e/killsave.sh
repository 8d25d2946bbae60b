#!/usr/bin/env bash
# SIGKILL in the middle of a save. The installed Vesk opens a large source named on its
# command line, a character is typed at its start and Ctrl+S pressed, and the program is
# killed with SIGKILL while it writes: at once when its new file is seen open, then later
# in each round, some rounds after the save is done. Each time the file on disk must
# hold exactly the old text or exactly the new one, and its folder nothing else: no
# temporary file is left behind.
#
#   tests/e2e/killsave.sh BUILD_DIR [ROUNDS]
#
# Runs in an Xvfb server and a session bus of its own; its log and the program's
# messages are left in BUILD_DIR/e2e/kill-during-save/.
set -Eeuo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

build_dir="${1:?usage: killsave.sh BUILD_DIR [ROUNDS]}"
rounds="${2:-6}"
e2e_init "$build_dir" kill-during-save
start_display none
start_session_bus
install_build

step "write a large source"
work="$tmp/work"
mkdir -p "$work"
src="$work/Big.java"
# About 64 MB of Unix lines: saving takes long enough to be caught in the middle.
"$python" - "$src" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("class Big {\n")
    i = 0
    while f.tell() < 64 * 1024 * 1024:
        f.write("    int field%07d = %d; // a line of a large source file\n" % (i, i))
        i += 1
    f.write("}\n")
PY
cp "$src" "$tmp/old"
{ printf 'x'; cat "$tmp/old"; } >"$tmp/new"

# Waits for the program's new file beside the source (open, not yet named, or named for
# the moment of the rename), sleeps the delay given and kills the program. Prints
# "during" when the new file was still open at the kill, "after" when the save was over.
# Makes the file $2 once it watches.
kill_during_save() {
  "$python" - "$vesk_pid" "$work" "$1" "$2" <<'PY'
import os, signal, sys, time
pid, folder, delay, ready = int(sys.argv[1]), sys.argv[2], float(sys.argv[3]), sys.argv[4]
fds = "/proc/%d/fd" % pid
def writing():
    try:
        names = os.listdir(fds)
    except FileNotFoundError:
        return False
    for fd in names:
        try:
            target = os.readlink(os.path.join(fds, fd))
        except OSError:
            continue
        # O_TMPFILE: "<folder>/#<inode> (deleted)"; else a named file beside the source.
        if target.startswith(folder + "/") and not target.endswith("/Big.java"):
            return True
    return False
deadline = time.monotonic() + 120
open(ready, "w").close()
while not writing():
    if time.monotonic() > deadline:
        print("never")
        sys.exit(0)
    time.sleep(0.0002)
time.sleep(delay)
state = "during" if writing() else "after"
os.kill(pid, signal.SIGKILL)
print(state)
PY
}

during=0
delays=(0 0.01 0.03 0.08 0.2 2)
for ((round = 0; round < rounds; round++)); do
  delay="${delays[$((round % ${#delays[@]}))]}"
  step "round $((round + 1)): open, type, save, SIGKILL after ${delay}s"
  cp "$tmp/old" "$src"
  start_vesk "$src"
  # The source is read before the program handles its first event, so keys sent once
  # the window is there reach the editor after the whole text.
  main="$(find_window '^Vesk' 120)"
  [ -n "$main" ] || fail "no Vesk window within 120 s"
  focus_window "$main" "the main window"
  # The watcher is running before the keys are sent: a save is soon over.
  rm -f "$tmp/watching"
  kill_during_save "$delay" "$tmp/watching" >"$tmp/state" &
  watcher=$!
  watching() {
    [ -e "$tmp/watching" ]
  }
  wait_for 60 watching || fail "the watcher of the save did not start within 60 s"
  keys x ctrl+s
  wait "$watcher" || true
  state="$(cat "$tmp/state")"
  [ "$state" != never ] || fail "no save began within 120 s of Ctrl+S"
  wait "$vesk_pid" 2>/dev/null || true
  vesk_pid=
  echo "killed $state the save"
  [ "$state" != during ] || during=$((during + 1))
  if cmp -s "$src" "$tmp/old"; then
    echo "the file holds the old text"
  elif cmp -s "$src" "$tmp/new"; then
    echo "the file holds the new text"
  else
    fail "the file holds neither the old text nor the new ($(stat -c %s "$src") bytes)"
  fi
  left="$(ls -A "$work")"
  [ "$left" = "Big.java" ] || fail "the folder holds more than the source: $(echo "$left" | paste -sd' ')"
done
[ "$during" -gt 0 ] || fail "no SIGKILL landed during a save in $rounds rounds"
echo "PASS: $rounds kills, $during of them during the save"
