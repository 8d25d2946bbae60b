#!/usr/bin/env bash
# Debugging as a user does it, with the installed Vesk in a real X server, read over the
# accessibility bus: F9 on a line of the main class, F5 runs it under the debugger and
# it stops there with the local's value in the Variables pane; F10 steps to the next
# line, whose new value the pane shows; F5 runs on to the program's read of its input,
# and a line typed into the Console's input reaches it.
#
#   tests/e2e/debug.sh BUILD_DIR
#
# Runs in an Xvfb server and a session bus of its own; screenshots, the program's
# messages and the session's log are left in BUILD_DIR/e2e/debug/.
set -Eeuo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

e2e_start_desktop "${1:?usage: debug.sh BUILD_DIR}" debug
command -v java >/dev/null || fail "java is missing"
panes() {
  E2E_PROGRAM_PID="$vesk_pid" "$python" "$here/debug_atspi.py" "$@"
}
atspi_focus_input() {
  panes focused 'Console input' >/dev/null 2>&1
}

step "write the project and the profile"
proj="$tmp/work/greet"
mkdir -p "$proj"
cat >"$proj/Main.java" <<'JAVA'
import java.util.Scanner;
public class Main {
    public static void main(String[] args) {
        int count = 41;
        count = count + 1;
        Scanner in = new Scanner(System.in);
        String name = in.nextLine();
        System.out.println("hello " + name + " " + count);
    }
}
JAVA
write_project "$proj/greet.vesk" "Main.java" "" "$proj/Main.java"
printf '[Vesk]\nProject=%s\n' "$proj/greet.vesk" >"$XDG_CONFIG_HOME/Vesk.ini"

step "start with the profile's project and Main.java"
start_main_window '^Vesk - greet' "Vesk - greet ..." "$proj/Main.java"
focus_window "$main" "the main window"
atspi wait-focus editor 120

step "F9 on line 5"
keys ctrl+Home Down Down Down Down
keys F9
shot 1-breakpoint

step "F5: stopped at line 5, count = 41 in the Variables pane"
keys F5
panes wait-variable count 41 180 | sed 's/^/    /'
shot 2-stopped

step "F10: count = 42"
keys F10
panes wait-variable count 42 120 | sed 's/^/    /'
shot 3-stepped

step "F5 on to the program's read; a line typed into the Console's input"
keys F5
eval "$(xdotool getwindowgeometry --shell "$main")"
# The Console's tab, then its input field, clicked as a user does.
tab="$(panes point Console "$WIDTH")" || fail "the Console's tab is not on the accessibility bus"
read -r tx ty <<<"$tab"
xdotool mousemove "$tx" "$ty" click 1
wait_for 60 panes point 'Console input' "$WIDTH" >/dev/null 2>&1 ||
  fail "the Console's input field did not show"
read -r ix iy <<<"$(panes point 'Console input' "$WIDTH")"
xdotool mousemove "$ix" "$iy" click 1
wait_for 60 atspi_focus_input || fail "the Console's input did not take the keyboard"
xdotool type --delay 40 world
keys Return
panes wait-console 'hello world 42' 120 >/dev/null
panes wait-console 'exit code 0' 120 >/dev/null
shot 4-input

echo "PASS: F9, F5 to the breakpoint with count in the Variables pane, F10, the Console's input"
