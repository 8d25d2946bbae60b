#!/usr/bin/env bash
# What a screen reader and a user of the keyboard alone get of the installed Vesk. Started
# with a project and a source named on the command line, the keys typed right after the
# window first shows reach the editor (a word, then Ctrl+F opens Find). Then the
# accessibility tree of the main window, of each of its dialogs (opened with keys) and of
# the help viewer (F1) is walked over AT-SPI: every part that takes the keyboard, every
# menu, tool bar and status bar item and every window must have a role and a name a
# reader can say, with no tab in it (tests/e2e/a11ywalk.py); and Tab must reach every
# control of each dialog. Then the panes below the editors are made to show (Search
# Results, Tests, the Console and the debugger's, stopped at a breakpoint), walked with the
# main window, and shown one by one with Ctrl+Shift+Page Down, each taking the keyboard.
#
#   tests/e2e/a11y.sh BUILD_DIR
#
# Runs in an Xvfb server under openbox and a session bus of its own, the accessibility
# bus up from the start; screenshots, the walks and the logs are left in
# BUILD_DIR/e2e/a11y/.
set -Eeuo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

e2e_start_desktop "${1:?usage: a11y.sh BUILD_DIR}" a11y

step "write the project, a help file and the profile"
proj="$tmp/work/hello"
mkdir -p "$proj"
printf 'public class Hello {\n    public static void main(String[] args) {\n        String s = "x"; // String\n    }\n}\n' \
  >"$proj/Hello.java"
write_project "$proj/hello.vesk" "Hello.java" "" "$proj/Hello.java"
# A javadoc folder cut down to one class: what F1 opens in the help viewer.
api="$tmp/work/api"
mkdir -p "$api/java/lang"
printf '<html><head><title>Demo API</title></head><body></body></html>' >"$api/index.html"
# Two types named String: F1 on the word offers both in "Topics Found".
mkdir -p "$api/demo"
printf 'typeSearchIndex = [{"p":"java.lang","l":"String"},{"p":"demo","l":"String"}];' \
  >"$api/type-search-index.js"
printf 'packageSearchIndex = [{"l":"java.lang"},{"l":"demo"}];' >"$api/package-search-index.js"
for page in java/lang demo; do
  printf '<html><head><title>String</title></head><body><h1>Class String</h1><p>Text.</p></body></html>' \
    >"$api/$page/String.html"
done
printf '[Help]\nPath=%s\n' "$api/index.html" >"$XDG_CONFIG_HOME/Vesk.ini"

# --- keys right after the first paint ------------------------------------------------
step "start with the project and Hello.java on the command line"
start_main_window '^Vesk - hello' "Vesk - hello" "$proj/hello.vesk" "$proj/Hello.java"
# The window manager gives the new window the keyboard; nothing waits for the program
# to say where its own focus is: every key from now on must reach the editor.
has_x_focus() {
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$main" ]
}
wait_for 60 has_x_focus || focus_window "$main" "the main window"
step "type at once"
xdotool type --delay 15 "typed"
keys ctrl+f
find_dialog="$(find_window '^Find' 60)"
[ -n "$find_dialog" ] || fail "Ctrl+F typed at once showed no Find dialog"
step "the typed word is in the editor"
atspi wait-text editor '^typedpublic class Hello' 60 >/dev/null
shot 1-typed-at-once
walk() { # window pattern, name of the walk
  "$python" "$here/a11ywalk.py" window "$1" 60 >"$out/walk-$2.txt" 2>"$out/walk-$2.err" || {
    cat "$out/walk-$2.err" >&2
    fail "what a screen reader reads of $2 has faults (all of it in $out/walk-$2.txt)"
  }
  tail -n 1 "$out/walk-$2.err"
}
closed() {
  ! window_shown "$1"
}
# Tab from control to control of a dialog: each one that takes the keyboard is reached.
tabs() { # window pattern, name of the walk
  "$python" "$here/a11ywalk.py" tabs "$1" 60 2>"$out/tabs-$2.err" || {
    cat "$out/tabs-$2.err" >&2
    fail "Tab does not reach every control of $2"
  }
  tail -n 1 "$out/tabs-$2.err"
}
step "walk the Find dialog"
atspi wait-field '^Find' 60
walk '^Find' find
keys Escape
wait_for 60 closed '^Find' || fail "Escape left the Find dialog open"
atspi wait-focus editor 60

# --- the main window --------------------------------------------------------------------
step "walk the main window"
walk '^Vesk - hello' main-window
shot 2-main-window

# --- the dialogs, each opened with keys and closed with Escape --------------------------
# keys to open it (a menu's: its name, then the item's key, once the menu is open), its
# title, the walk's name. Escape goes to it once a part of it has the keyboard.
dialog() {
  step "open $3"
  atspi wait-focus editor 60
  case "$1" in
  menu:*)
    local menu="${1#menu:}" mnemonic
    mnemonic="${menu:0:1}"
    keys "alt+${mnemonic,,}"
    atspi wait-menu "$menu" 60
    # shellcheck disable=SC2086 # several keys, one after the other
    keys $4
    ;;
  *) keys "$1" ;;
  esac
  [ -n "$(find_window "$2" 60)" ] || fail "the keys for $3 showed no window named $2"
  walk "$2" "$3"
  shot "dialog-$3"
  "$python" "$here/a11ywalk.py" wait-focus "$2" 60
  tabs "$2" "$3"
  keys Escape
  wait_for 60 closed "$2" || fail "Escape left $3 open"
}
dialog ctrl+h '^Replace' replace
dialog ctrl+g '^Go [Tt]o' go-to-line
# Help Setup is the first item of the Options menu, which opens with it highlighted.
dialog menu:Options '^Select Path$' help-setup Return
dialog menu:Help '^About' about a
dialog menu:Help '^Support$' support u
dialog ctrl+o '^Open$' open
# Font is the second item of the Options menu, which has no key of its own.
dialog menu:Options '^Select Font$' font "Down Return"
dialog menu:Options '^Tabs$' tabs t
dialog ctrl+shift+f '^Find in Files$' find-in-files
dialog ctrl+shift+h '^Replace in Files$' replace-in-files
dialog ctrl+shift+r '^Go to File$' go-to-file
dialog menu:Project '^Project Settings$' project-settings t
dialog menu:File '^New Class$' new-class e
dialog menu:Project '^Rename$' rename n
dialog menu:Project '^Move to Package$' move-to-package v

# --- the help viewer ----------------------------------------------------------------------
step "F1 on String opens the help viewer"
atspi wait-focus editor 60
# The caret at the start of the word "String" in the comment that ends line 3: in code,
# once the analysis service knows the symbol there, F1 opens its page at once.
keys ctrl+Home Down Down End ctrl+Left
keys F1
[ -n "$(find_window 'Vesk Help$' 60)" ] || fail "F1 showed no help viewer"
[ -n "$(find_window '^Topics Found$' 60)" ] || fail "F1 on String showed no Topics Found"
walk '^Topics Found$' topics-found
shot 3-topics-found
"$python" "$here/a11ywalk.py" wait-focus '^Topics Found$' 60
keys Return
wait_for 60 closed '^Topics Found$' || fail "Enter left Topics Found open"
[ -n "$(find_window '^String.* - Vesk Help$' 60)" ] || fail "Enter in Topics Found showed no page"
walk 'Vesk Help$' help-viewer
shot 4-help-viewer

# --- the panes below the editors ------------------------------------------------------------
# Search Results, Tests, the Console and the debugger's: each added the first time it has
# something to show, then walked with the main window, and each shown in turn by the key
# that goes from pane to pane.
shown() { # what, name of a part of the main window, seconds
  "$python" "$here/a11ywalk.py" shown '^Vesk - hello' "$2" "$3" ||
    fail "$1 showed no part named $2 within $3 s"
}
step "a breakpoint on line 3"
focus_window "$main" "the main window"
atspi wait-focus editor 60
# The word typed at the start goes (the source must compile for the tests and the
# debugger). The breakpoint's pane is added, not shown: the walk and the round of the
# panes below find it.
keys ctrl+Home Delete Delete Delete Delete Delete
atspi wait-text editor '^public class Hello' 60 >/dev/null
keys Down Down F9
# The commands from here on are the main window's: they need no editor to have the keys.
step "Run Tests"
keys alt+b
atspi wait-menu Build 60
keys t
shown "Run Tests" Tests 300
step "Find in Files for String"
focus_window "$main" "the main window"
keys ctrl+shift+f
[ -n "$(find_window '^Find in Files$' 60)" ] || fail "Ctrl+Shift+F showed no Find in Files"
atspi wait-field '^Find in Files$' 60
keys ctrl+a
xdotool type --delay 15 "String"
atspi wait-field-text '^Find in Files$' String 60
keys Return
wait_for 60 closed '^Find in Files$' || fail "Enter left Find in Files open"
shown "Find in Files" "Search Results" 120
step "Debug Main Class stops at the breakpoint"
focus_window "$main" "the main window"
keys F5
shown "Debug Main Class" Variables 300
step "walk the main window with its panes"
walk '^Vesk - hello' main-window-panes
shot 5-panes
step "Ctrl+Shift+Page Down from pane to pane"
"$python" "$here/a11ywalk.py" panes '^Vesk - hello' 60 Output "Search Results" Tests Console \
  Variables "Call Stack" Breakpoints || fail "Ctrl+Shift+Page Down does not show every pane"
keys shift+F5

# --- keys right after the first paint of a session's editors -----------------------------
step "start again with the session's editor, maximized, its caret on line 3"
end_process "$vesk_pid"
vesk_pid=
printf '[Vesk]\nProject=%s\n[Help]\nPath=%s\n[Editors]\nProject=%s\nCount=1\nFile1=%s\nLine1=3\nMaximized=1\n' \
  "$proj/hello.vesk" "$api/index.html" "$proj/hello.vesk" "$proj/Hello.java" >"$XDG_CONFIG_HOME/Vesk.ini"
# The typed word of the first run was never saved.
start_main_window '^Vesk - hello' "Vesk - hello"
wait_for 60 has_x_focus || focus_window "$main" "the main window"
step "type at once in the session's editor"
xdotool type --delay 15 "again"
atspi wait-text editor '\nagain        String s' 60 >/dev/null
shot 5-typed-at-once-in-the-session
