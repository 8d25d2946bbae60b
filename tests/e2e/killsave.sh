#!/usr/bin/env bash
# SIGKILL in the middle of a save. The installed Vesk opens a large source named on its
# command line, a character is typed at its start and Ctrl+S pressed, and the program is
# killed with SIGKILL while it writes: at once when its new file is seen open, then later
# in each round, some rounds after the save is done. Each time the file on disk must
# hold exactly the old text or exactly the new one, and its folder nothing else, but
# for what a kill between the naming of the complete new file and its rename leaves: the
# whole new text beside the source, under the name a save gives it. That one must go at
# the next save, which is made then.
#
# With --in-place the source has a second hard link, so the save writes into the file
# itself, and each kill comes at a random moment of the save. Then the file may be left
# part new, part old; that is allowed only while the old text is kept in the recovery
# copy: the next start must offer it, and putting it back must give the old bytes
# exactly. A copy left beside a whole file must go at the next start without a question.
#
#   tests/e2e/killsave.sh BUILD_DIR [ROUNDS] [--in-place]
#
# Runs in an Xvfb server and a session bus of its own; its log and the program's
# messages are left in BUILD_DIR/e2e/kill-during-save/ (kill-during-save-in-place/).
set -Eeuo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

build_dir="${1:?usage: killsave.sh BUILD_DIR [ROUNDS] [--in-place]}"
rounds="${2:-6}"
in_place=
[ "${3:-}" != --in-place ] || in_place=1
e2e_init "$build_dir" "kill-during-save${in_place:+-in-place}"
start_display none
start_session_bus
# The recovery's question is read and answered over the accessibility bus.
[ -z "$in_place" ] || start_accessibility_bus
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
folder_names="Big.java"
links=1
if [ -n "$in_place" ]; then
  # cp writes into the file that is there, so the link stays from round to round.
  ln "$src" "$work/Link.java"
  folder_names="Big.java Link.java"
  links=2
fi
recovery="$XDG_STATE_HOME/vesk"

# Waits for the program's save to begin, sleeps the delay given and kills the program.
# Prints "during" when the save was still going at the kill, "after" when it was over.
# Makes the file $2 once it watches. The save is seen by what the program has open: a
# new file beside the source (not yet named, or named for the moment of the rename), or
# for a save in place the staging copy of the new text (a memfd) and the recovery copy.
# With a delay of "random", the kill comes at a moment taken at random from the whole
# of an in-place save (its staging, the copy of the old text, the writing over it); with
# "random-write", from the writing over the file alone.
kill_during_save() {
  "$python" - "$vesk_pid" "$work" "$1" "$2" "$recovery" <<'PY'
import glob, os, random, signal, sys, time
pid, folder, delay, ready, recovery = (int(sys.argv[1]), sys.argv[2], sys.argv[3],
                                       sys.argv[4], sys.argv[5])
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
        if target.startswith(folder + "/") and not target.endswith(("/Big.java", "/Link.java")):
            return True
        if target.startswith(("/memfd:vesk-save", recovery + "/")):
            return True
    return False
deadline = time.monotonic() + 120
open(ready, "w").close()
while not writing():
    if time.monotonic() > deadline:
        print("never")
        sys.exit(0)
    time.sleep(0.0002)
if delay == "random":
    # A moment of the whole save: the staging of 64 MB and its hash, the copy of the old
    # text, the writing over the file; about 0.4 s in all on a machine at rest.
    delay = random.uniform(0, 0.4)
elif delay == "random-write":
    # A moment of the writing over the file, which begins once the copy's record is
    # there and takes a tenth of the save.
    while not glob.glob(recovery + "/saving-*/record") and writing():
        time.sleep(0.0002)
    delay = random.uniform(0, 0.05)
time.sleep(float(delay))
state = "during" if writing() else "after"
os.kill(pid, signal.SIGKILL)
print(state)
PY
}

# The next start's question about the recovery copy, read over the accessibility bus:
# prints its text, and answers it with the button named $1 ("Yes": put the old text
# back). With "none", waits until the main window is up and says whether a question
# came instead.
recovery_question() {
  E2E_PROGRAM_PID="$vesk_pid" "$python" - "$1" <<'PY'
import sys, time
sys.path.insert(0, __import__("os").environ["E2E_HERE"])
import atspi
from atspi import Atspi
answer = sys.argv[1]

def question():
    app = atspi.application()
    if app is None:
        return None
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is None:
            continue
        for node in atspi.descendants(window):
            if node.get_role() == Atspi.Role.LABEL and "in place" in (node.get_name() or ""):
                return window, node.get_name()
    return None

def main_window_up():
    app = atspi.application()
    return app is not None and any(
        (app.get_child_at_index(i).get_name() or "").startswith("Vesk")
        for i in range(app.get_child_count()) if app.get_child_at_index(i) is not None)

if answer == "none":
    if not atspi.poll(120, main_window_up):
        atspi.fail("the main window did not come within 120 s")
    found = question()
    print(found[1] if found else "")
    sys.exit(0)
found = atspi.poll(120, question)
if not found:
    atspi.fail("no question about the recovery copy within 120 s")
window, text = found
print(text)
for node in atspi.descendants(window):
    if node.get_role() == Atspi.Role.PUSH_BUTTON and (node.get_name() or "").replace("&", "") == answer:
        node.get_action_iface().do_action(0)
        sys.exit(0)
atspi.fail(f"the question has no button {answer!r}")
PY
}
export E2E_HERE="$here"

# The recovery folder is empty, or holds nothing but the state folder itself.
no_recovery_copy() {
  [ -z "$(ls -A "$recovery" 2>/dev/null)" ]
}

during=0
mixed=0
delays=(0 0.01 0.03 0.08 0.2 2)
for ((round = 0; round < rounds; round++)); do
  if [ -n "$in_place" ]; then
    # Every other kill at a moment of the writing over the file, where a mix can be left.
    delay=random
    [ $((round % 2)) -eq 0 ] || delay=random-write
  else
    delay="${delays[$((round % ${#delays[@]}))]}"
  fi
  case "$delay" in
  random) when="at a random moment" ;;
  random-write) when="at a random moment of the writing over the file" ;;
  *) when="${delay}s after it began" ;;
  esac
  step "round $((round + 1)): open, type, save, SIGKILL $when"
  cp "$tmp/old" "$src"
  # The source is read before the program handles its first event, so keys sent once
  # the window is there reach the editor after the whole text.
  start_main_window '^Vesk' "Vesk" "$src"
  focus_window "$main" "the main window"
  # The watcher is running before the keys are sent: a save is soon over.
  rm -f "$tmp/watching"
  kill_during_save "$delay" "$tmp/watching" >"$tmp/killed" &
  watcher=$!
  watching() {
    [ -e "$tmp/watching" ]
  }
  wait_for 60 watching || fail "the watcher of the save did not start within 60 s"
  keys x ctrl+s
  wait "$watcher" || true
  state="$(cat "$tmp/killed")"
  [ "$state" != never ] || fail "no save began within 120 s of Ctrl+S"
  wait "$vesk_pid" 2>/dev/null || true
  vesk_pid=
  echo "killed $state the save"
  [ "${state%% *}" != during ] || during=$((during + 1))
  leftover=
  if [ -z "$in_place" ]; then
    for name in "$work"/.Big.java.vesk-*; do
      [[ "${name##*/}" =~ ^\.Big\.java\.vesk-[a-z0-9]{8}$ ]] || continue
      cmp -s "$name" "$tmp/new" || fail "a file beside the source is not the new text: ${name##*/}"
      leftover="$leftover ${name##*/}"
    done
  fi
  left="$(ls -A "$work" | sort | paste -sd' ')"
  # shellcheck disable=SC2086 # lists of names without spaces
  [ "$left" = "$(printf '%s\n' $folder_names $leftover | sort | paste -sd' ')" ] ||
    fail "the folder holds more than the source: $left"
  if cmp -s "$src" "$tmp/old"; then
    echo "the file holds the old text"
  elif cmp -s "$src" "$tmp/new"; then
    echo "the file holds the new text"
  elif [ -n "$in_place" ]; then
    mixed=$((mixed + 1))
    echo "the file holds neither text ($(stat -c %s "$src") bytes): the next start must offer the old"
    start_vesk
    text="$(recovery_question Yes)" || fail "the next start did not offer the recovery copy"
    echo "asked: ${text%%$'\n'*}"
    [[ "$text" == *"$src"* ]] || fail "the question does not name the file: $text"
    put_back() {
      cmp -s "$src" "$tmp/old"
    }
    wait_for 120 put_back || fail "Yes to the question did not put the old text back"
    wait_for 60 no_recovery_copy || fail "the recovery copy stayed after it was put back"
    end_process "$vesk_pid"
    vesk_pid=
    echo "the old text is back, byte for byte"
  else
    fail "the file holds neither the old text nor the new ($(stat -c %s "$src") bytes)"
  fi
  [ "$(stat -c %h "$src")" = "$links" ] || fail "the file lost its other name"
  if [ -n "$leftover" ]; then
    echo "killed between the rename's two steps: the new text is left beside the source"
    { printf 'x'; cat "$src"; } >"$tmp/expected"
    start_main_window '^Vesk' "Vesk" "$src"
    focus_window "$main" "the main window"
    keys x ctrl+s
    saved() {
      cmp -s "$src" "$tmp/expected"
    }
    wait_for 120 saved || fail "the next save did not put its text in place"
    only_the_source() {
      [ "$(ls -A "$work" | paste -sd' ')" = "$folder_names" ]
    }
    wait_for 60 only_the_source ||
      fail "the next save left the file beside the source: $(ls -A "$work" | paste -sd' ')"
    end_process "$vesk_pid"
    vesk_pid=
    echo "the next save removed it"
  fi
  if ! no_recovery_copy; then
    # Left by a kill between the end of the writing and the copy's removal, or before
    # the writing began: of no use beside a whole file, it goes at the next start unasked.
    echo "a recovery copy is left beside a whole file: the next start drops it"
    start_vesk
    asked="$(recovery_question none)" || fail "the next start's main window did not come"
    [ -z "$asked" ] || fail "a question came about a whole file: $asked"
    wait_for 60 no_recovery_copy || fail "the next start left the recovery copy of a whole file"
    end_process "$vesk_pid"
    vesk_pid=
  fi
done
[ "$during" -gt 0 ] || fail "no SIGKILL landed during a save in $rounds rounds"
echo "PASS: $rounds kills, $during of them during the save${in_place:+, $mixed of them with the file half written and put back}"
