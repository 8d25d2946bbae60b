#!/usr/bin/env bash
# The code model as a user meets it, with the installed Vesk in a real X server, read over
# the accessibility bus: a mistake typed into a source of the profile's project shows
# javac's own message in the status bar once the caret is on it; F12 on a call opens the
# method's declaration in another source, and Alt+Left goes back to the call; Ctrl+Space
# after "abc". offers length() in the completion list.
#
#   tests/e2e/analysis.sh BUILD_DIR
#
# Runs in an Xvfb server and a session bus of its own; screenshots, the program's
# messages and the session's log are left in BUILD_DIR/e2e/analysis/.
set -Eeuo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

e2e_start_desktop "${1:?usage: analysis.sh BUILD_DIR}" analysis
model() {
  E2E_PROGRAM_PID="$vesk_pid" "$python" "$here/analysis_atspi.py" "$@"
}
completion() {
  E2E_PROGRAM_PID="$vesk_pid" "$python" "$here/completion_atspi.py" "$@"
}

step "write the project and the profile"
proj="$tmp/work/calc"
mkdir -p "$proj/src/app" "$proj/src/util"
printf 'package util;\n\npublic class Maths {\n    public static int twice(int x) {\n        return 2 * x;\n    }\n}\n' \
  >"$proj/src/util/Maths.java"
printf 'package app;\n\nimport util.Maths;\n\npublic class Main {\n    public static void main(String[] args) {\n        System.out.println(Maths.twice(21));\n        int unused = 0;\n    }\n}\n' \
  >"$proj/src/app/Main.java"
write_project "$proj/calc.vesk" "Main.java" "" "$proj/src/app/Main.java" "$proj/src/util/Maths.java"
printf '[Vesk]\nProject=%s\n' "$proj/calc.vesk" >"$XDG_CONFIG_HOME/Vesk.ini"

step "start with the project and Main.java"
start_main_window '^Vesk - calc - Main\.java$' "Vesk - calc - Main.java" "$proj/src/app/Main.java"
atspi wait editor 120
focus_window "$main" "the main window"
atspi wait-focus editor 60

step "a mistake typed: javac's message in the status bar"
# Line 8, "int unused = 0;": "0" becomes "0 + \"s\"", and the caret stays in the span.
keys ctrl+Home
xdotool key --delay 60 --repeat 7 Down
keys End Left
xdotool type --delay 60 ' + "s"'
atspi wait-text editor 'int unused = 0 \+ "s";' 30 >/dev/null
message="$(model wait-status '^incompatible types: String cannot be converted to int$' 120)"
echo "    $message"
shot 1-mistake

step "F12 on the call opens the declaration"
# Line 7, "System.out.println(Maths.twice(21));": the caret in "twice".
keys ctrl+Home
xdotool key --delay 60 --repeat 6 Down
keys Home
xdotool key --delay 40 --repeat 28 Right
model wait-caret 'Main\.java' 'Maths\.twice' 30 >/dev/null
keys F12
[ -n "$(find_window '^Vesk - calc - Maths\.java$' 120)" ] ||
  fail "F12 did not bring Maths.java's editor to the front"
place="$(model wait-caret 'Maths\.java' 'public static int twice\(int x\)' 60)"
echo "    $place"
[ "${place%% *}" = 4 ] || fail "the caret is not on the declaration's line 4: $place"
shot 2-definition

step "Alt+Left goes back to the call"
model wait-focus 'Maths\.java' 60
keys alt+Left
[ -n "$(find_window '^Vesk - calc - Main\.java$' 60)" ] ||
  fail "Alt+Left did not bring Main.java's editor back to the front"
place="$(model wait-caret 'Main\.java' 'Maths\.twice\(21\)' 60)"
echo "    $place"
[ "${place% *}" != "$place" ] && [ "$(echo "$place" | cut -d' ' -f1-2)" = "7 37" ] ||
  fail "the caret is not back in the call at line 7, column 37: $place"
shot 3-back

step "Ctrl+Space after \"abc\". offers length()"
# A line of its own after line 8, the last step's.
keys ctrl+Home
xdotool key --delay 60 --repeat 7 Down
keys End Return
xdotool type --delay 60 'int n = "abc".'
atspi wait-text editor 'int n = "abc"\.' 30 >/dev/null
keys ctrl+space
entries="$(completion wait-entry '^length\(\) : int$' 120)"
echo "    $(echo "$entries" | head -3 | tr '\n' ' ')..."
shot 4-completion
keys Escape
completion wait-closed 30

echo "PASS: javac's message of a typed mistake in the status bar, F12 to the declaration, Alt+Left back, Ctrl+Space after \"abc\"."
