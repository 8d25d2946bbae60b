#!/usr/bin/env bash
# Find in Files as a user does it, with the installed Vesk in a real X server, read over
# the accessibility bus: the profile's project opens, Ctrl+Shift+F brings the dialog with
# the word typed, Enter searches; the Search Results pane lists the hits by file with
# the first one current, and Enter on it opens its source with the match selected.
#
#   tests/e2e/search.sh BUILD_DIR
#
# Runs in an Xvfb server and a session bus of its own; screenshots, the program's
# messages and the session's log are left in BUILD_DIR/e2e/search/.
set -Eeuo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

e2e_start_desktop "${1:?usage: search.sh BUILD_DIR}" search
results() {
  E2E_PROGRAM_PID="$vesk_pid" "$python" "$here/search_atspi.py" "$@"
}

step "write the project and the profile"
proj="$tmp/work/shop"
mkdir -p "$proj/model"
printf 'public class Shop {\n    Basket basket = new Basket();\n    int total() { return basket.total(); }\n}\n' >"$proj/Shop.java"
printf 'class Basket {\n    int count;\n    // the Basket holds the items\n    int total() { return count; }\n}\n' >"$proj/model/Basket.java"
printf 'class Till {\n    void open() {}\n}\n' >"$proj/Till.java"
write_project "$proj/shop.vesk" "Shop.java" "" "$proj/Shop.java" "$proj/model/Basket.java" "$proj/Till.java"
printf '[Vesk]\nProject=%s\n' "$proj/shop.vesk" >"$XDG_CONFIG_HOME/Vesk.ini"

step "start with the profile's project"
start_main_window '^Vesk - shop$' "Vesk - shop"
atspi wait pane 120
focus_window "$main" "the main window"

step "Ctrl+Shift+F, the word typed, Enter"
keys ctrl+shift+f
atspi wait-field 'Find in Files' 60
xdotool type --delay 40 total
atspi wait-field-text 'Find in Files' total 30
shot 1-dialog
keys Return

step "the hits in the Search Results pane, the first one current"
rows="$(results wait-row '^model/Basket\.java:4: ' 60)"
echo "$rows" | sed 's/^/    /'
expected_rows='Shop.java (2)
Shop.java:3:     int total() { return basket.total(); }
Shop.java:3:     int total() { return basket.total(); }
model/Basket.java (1)
model/Basket.java:4:     int total() { return count; }'
[ "$rows" = "$expected_rows" ] || fail "the pane's rows are not the hits of the project"
results wait-current '^Shop\.java:3: ' 60 >/dev/null
shot 2-results

step "Enter opens the first hit"
keys Return
atspi wait-selection editor total 60
atspi wait-focus editor 60
line="$(atspi text editor | sed -n 3p)"
[ "$line" = $'    int total() { return basket.total(); }\r' ] ||
  [ "$line" = '    int total() { return basket.total(); }' ] ||
  fail "the editor does not show Shop.java: its third line is \"$line\""
shot 3-opened

step "F4 twice goes to the next hits, the second in the other file"
keys F4
atspi wait-selection editor total 60
keys F4
[ -n "$(find_window '^Vesk - shop - Basket\.java$' 60)" ] ||
  fail "F4 did not bring Basket.java's editor to the front"
atspi wait-selection editor total 60
shot 4-next

echo "PASS: Find in Files, the pane's first hit opened with Enter, F4 to the next"
