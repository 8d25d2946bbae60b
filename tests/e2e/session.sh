#!/usr/bin/env bash
# A user's session with the installed Vesk in a real X server, driven with keys and the
# mouse, and read over the accessibility bus as a screen reader reads it: the profile's
# project opens at the start, a source is opened with File Open, compiled with F7, its
# error found by a double click on javac's message in the output pane and fixed by
# typing, saved in Unix format with Ctrl+S and compiled again, then the project rebuilt
# from the Build menu, a new source typed with the editor's indentation and saved with LF
# line ends, and the program left with File Exit. Started again with another project and
# its source named on the command line, the source is changed on disk by another program:
# read again while the editor has no changes, asked about once it has, and saved only
# after a question. What to click is found from the pane's text and line extents over
# AT-SPI, never from pixels; files on disk, the texts and the keyboard focus are checked
# after each step.
#
#   tests/e2e/session.sh BUILD_DIR [OPTIONS]
#     --name NAME           output in BUILD_DIR/e2e/NAME/ (default: session)
#     --wm openbox|none     the window manager (default: openbox)
#     --font-height PIXELS  the editor font's character height (default: 13)
#     --dpi DPI             the screen's font resolution: the output pane's 10 points
#                           are 13 pixels at 96 (default), 20 at 144
#     --bus-after           the accessibility bus starts after the program, as when a
#                           screen reader is started later
#
# Runs in an Xvfb server and a session bus of its own. Screenshots, the program's
# messages and the session's log are left in the output folder; a failed step names
# itself and leaves a screenshot of the moment.
set -Eeuo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

build_dir="${1:?usage: session.sh BUILD_DIR [OPTIONS]}"
shift
name=session
wm=openbox
font_height=13
dpi=96
bus_after=
while [ $# -gt 0 ]; do
  case "$1" in
  --name) name="$2"; shift 2 ;;
  --wm) wm="$2"; shift 2 ;;
  --font-height) font_height="$2"; shift 2 ;;
  --dpi) dpi="$2"; shift 2 ;;
  --bus-after) bus_after=1; shift ;;
  *) echo "session.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
e2e_init "$build_dir" "$name"
echo "window manager $wm, editor font $font_height px, $dpi dpi, accessibility bus" \
  "$([ -n "$bus_after" ] && echo after || echo before) the program"
export QT_FONT_DPI="$dpi"

start_display "$wm"
start_session_bus
if [ -z "$bus_after" ]; then
  start_accessibility_bus
fi
install_build

# --- a project written as bytes, and a profile that names it ----------------------------
step "write the project and the profile"
proj="$tmp/work/hello"
mkdir -p "$proj"
# Hello.java has Unix line ends and a missing semicolon on line 3.
printf 'public class Hello {\n    public static void main(String[] args) {\n        System.out.println("Hello, world!")\n    }\n}\n' >"$proj/Hello.java"
broken_line='        System.out.println("Hello, world!")'
fixed_line='        System.out.println("Hello, world!");'
printf 'public class Hello {\n    public static void main(String[] args) {\n%s\n    }\n}\n' "$fixed_line" >"$tmp/Hello.fixed"
printf 'class World {\n    String name() { return "world"; }\n}\n' >"$proj/World.java"
# Old.java is compiled already, its class file newer than it: Rebuild All leaves it.
printf 'class Old {\n}\n' >"$proj/Old.java"
(cd "$proj" && javac Old.java) || fail "javac could not compile Old.java"
touch -d "2020-01-01 12:00" "$proj/Old.java"
touch -d "2020-01-02 12:00" "$proj/Old.class"
old_class_time="$(mtime "$proj/Old.class")"

# The project file: version 2, a 16-bit count of paths, each string as a length byte
# and its bytes, then the main class and the main HTML page.
write_project "$proj/hello.vesk" "Hello.java" "" "$proj/Hello.java" "$proj/World.java" "$proj/Old.java"
printf '[Vesk]\nProject=%s\n[Fonts]\nFace=courier\nHeight=-%s\n' "$proj/hello.vesk" "$font_height" \
  >"$XDG_CONFIG_HOME/Vesk.ini"

# --- start: the profile's project opens -------------------------------------------------
step "start with the profile's project"
start_main_window '^Vesk - hello$' "Vesk - hello"
if [ -n "$bus_after" ]; then
  start_accessibility_bus
fi
step "the output pane on the accessibility bus"
atspi wait pane 120
shot 1-started

# --- open the source through File Open --------------------------------------------------
step "open Hello.java with Ctrl+O"
# A click on the main window gives it the keyboard, as a user's first click does.
focus_window "$main" "the main window"
keys ctrl+o
dialog="$(find_window '^Open$' 60)"
[ -n "$dialog" ] || fail "Ctrl+O showed no dialog named \"Open\""
focus_window "$dialog" "the Open dialog"
# Typed once the dialog's name field has the keyboard, and Enter once the field reads
# the whole name: a key that came before would have gone elsewhere. Enter opens the
# file whether or not the dialog shows its list of completions under the name.
atspi wait-field '^Open$' 60
xdotool type --delay 15 "$proj/Hello.java"
atspi wait-field-text '^Open$' "$proj/Hello.java" 60
keys Return
wait_for 60 window_shown '^Vesk - hello - Hello\.java' ||
  fail "the title did not become \"Vesk - hello - Hello.java\" within 60 s of Enter" \
    "$(window_shown '^Open$' && echo "(the Open dialog is still open)")"
step "the keyboard in the new editor once the Open dialog has closed"
atspi wait-focus editor 60
editor_text="$(atspi text editor)"
[[ "$editor_text" == *"$broken_line"* ]] ||
  fail "the editor does not read as Hello.java over the accessibility bus: $editor_text"
shot 2-opened

# --- F7: javac's error in the output pane -----------------------------------------------
step "compile with F7"
keys F7
pane_text="$(atspi wait-text pane 'File Compiled\.\.\.(.|\n)*Hello\.java:3: error:' 180)"
echo "the pane reads:"
sed 's/^/  | /' <<<"$pane_text"
[ ! -e "$proj/Hello.class" ] || fail "Hello.class was written from a source with an error"
shot 3-compiled-with-error

# --- double-click javac's message -------------------------------------------------------
step "double-click the error line"
eval "$(xdotool getwindowgeometry --shell "$main")"
# The pane scrolls to its end with the paint that follows the compile's last text, which
# a busy machine holds back: the line's place is taken once two readings agree, and the
# double click is sent again at the line's new place if it did not select the line.
error_line_point() {
  local before="" now
  for _ in $(seq 50); do
    now="$(atspi line pane '^Hello\.java:3: error:' "$WIDTH")" ||
      fail "could not find javac's message in the output pane"
    [ "$now" = "$before" ] && break
    before="$now"
    sleep 0.2
  done
  echo "$now"
}
selected=no
for attempt in 1 2 3; do
  read -r ex ey line_number <<<"$(error_line_point)"
  echo "javac's message on line $line_number of the pane, at $ex,$ey (attempt $attempt)"
  # The two clicks in one go: the server stamps each press with its own clock when it
  # reads it, and a server held up between two clicks sent apart for the double-click
  # time (400 ms) would see two single clicks.
  xdotool mousemove "$ex" "$ey" mousedown 1 mouseup 1 mousedown 1 mouseup 1
  # The editor has had the keyboard since Hello.java opened: what shows that the double
  # click has been handled is the line it selects (a window manager may hold the clicks
  # back for a while), then the keyboard is checked to be in the editor still.
  if atspi wait-selection editor "$broken_line" 30; then
    selected=yes
    break
  fi
done
[ "$selected" = yes ] || fail "the double click did not select line 3 of Hello.java"
atspi wait-focus editor 60
shot 4-error-line-selected

# --- type the corrected line over the selected one and save -----------------------------
step "type the fixed line and save with Ctrl+S"
xdotool type --delay 15 "$fixed_line"
typed() {
  [[ "$(atspi text editor)" == *"$fixed_line"* ]]
}
wait_for 60 typed || fail "the editor does not read the typed line: $(atspi text editor)"
keys ctrl+s
saved_fixed() {
  cmp -s "$proj/Hello.java" "$tmp/Hello.fixed"
}
if ! wait_for 60 saved_fixed; then
  echo "Hello.java on disk:" >&2
  od -c "$proj/Hello.java" | head -n 20 >&2
  fail "Hello.java is not the fixed source with LF line ends"
fi
shot 5-saved

# --- a dialog that stays open beside the editor -------------------------------------------
step "find println with Ctrl+F, Enter and Escape"
keys ctrl+f
find_dialog="$(find_window '^Find' 60)"
[ -n "$find_dialog" ] || fail "Ctrl+F showed no Find dialog"
# The dialog is shown before it has the keyboard: typed at once, the word would go to
# the editor.
atspi wait-field '^Find' 60
xdotool type --delay 15 "println"
atspi wait-field-text '^Find' println 60
keys Return Escape
closed() {
  ! window_shown '^Find'
}
wait_for 60 closed || fail "Escape left the Find dialog open"
atspi wait-focus editor 60
selected="$(atspi selection editor)" || fail "Find Next selected nothing"
[ "$selected" = "println" ] || fail "Find Next selected \"$selected\", not println"

# --- F7 again: the class file -----------------------------------------------------------
step "compile the fixed source with F7"
keys F7
atspi wait-text pane 'File Compiled\.\.\.\r?\nNo Errors\.\.\.' 180 >/dev/null
hello_compiled() {
  [ -e "$proj/Hello.class" ]
}
wait_for 60 hello_compiled || fail "no Hello.class after \"No Errors...\""
shot 6-compiled

# --- Rebuild All from the Build menu ----------------------------------------------------
step "Rebuild All from the Build menu"
hello_class_time="$(mtime "$proj/Hello.class")"
# Alt+B opens the Build menu; R goes to Rebuild All, the first of its items marked R,
# and Enter chooses it.
keys alt+b
atspi wait-menu Build 60
keys r
atspi wait-menu-item "Rebuild All" 60
shot 7-build-menu
keys Return
# Two compiles: the main class, whatever its state, and World.java, whose class file is
# missing; Old.java is up to date.
atspi wait-text pane 'Searching for modified files(.|\n)*File Compiled(.|\n)*File Compiled' 300 >/dev/null
rebuilt() {
  [ -e "$proj/World.class" ] && changed_since "$proj/Hello.class" "$hello_class_time"
}
wait_for 60 rebuilt ||
  fail "Rebuild All did not compile the main class and World.java" \
    "(World.class: $(mtime "$proj/World.class"); Hello.class: $(mtime "$proj/Hello.class"))"
[ "$(mtime "$proj/Old.class")" = "$old_class_time" ] ||
  fail "Rebuild All compiled Old.java, whose class file was up to date"

# --- what the screen shows --------------------------------------------------------------
step "screenshot after Rebuild All"
shot session
eval "$(xdotool getwindowgeometry --shell "$main")"
convert "$out/session.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/session-window.png"
summary="$("$python" "$here/screen.py" "$out/session.png" "$X" "$Y" "$WIDTH" "$HEIGHT")" ||
  fail "the screenshot shows no window contents"
echo "screenshot: $summary"

# --- a new source typed with indentation, saved with LF ends -----------------------------
step "close Hello.java with Ctrl+W"
keys ctrl+w
wait_for 60 window_shown '^Vesk - hello ?$' || fail "Ctrl+W left an editor open"
step "type a new source with Ctrl+N, the indentation left to the editor"
keys ctrl+n
wait_for 60 window_shown '^Vesk - hello - untitled' || fail "Ctrl+N showed no new editor"
atspi wait-focus editor 60
# Each line is typed at the margin: Enter indents after an opening brace, and a closing
# brace typed first on a line goes one level back.
for line in 'class Typed {' 'int n;' 'void f() {' 'n = 1;' '}' '}'; do
  xdotool type --delay 15 "$line"
  keys Return
done
printf 'class Typed {\n    int n;\n    void f() {\n        n = 1;\n    }\n}\n' >"$tmp/Typed.expected"
typed_source() {
  [[ "$(atspi text editor)" == *"        n = 1;"* ]]
}
wait_for 60 typed_source || fail "the editor does not read the indented source: $(atspi text editor)"
step "save the new source with Ctrl+S"
keys ctrl+s
save_dialog="$(find_window '^Save As$' 60)"
[ -n "$save_dialog" ] || fail "Ctrl+S on a new source showed no dialog named \"Save As\""
focus_window "$save_dialog" "the Save As dialog"
atspi wait-field '^Save As$' 60
xdotool type --delay 15 "$proj/Typed.java"
atspi wait-field-text '^Save As$' "$proj/Typed.java" 60
keys Return
wait_for 60 window_shown '^Vesk - hello - Typed\.java' ||
  fail "the title did not become \"Vesk - hello - Typed.java\" after the save" \
    "$(window_shown '^Save As$' && echo "(the Save As dialog is still open)")"
if ! cmp -s "$proj/Typed.java" "$tmp/Typed.expected"; then
  echo "Typed.java on disk:" >&2
  od -c "$proj/Typed.java" | head -n 20 >&2
  fail "Typed.java is not the indented source with LF line ends"
fi
shot 8-typed-saved

# --- File Exit --------------------------------------------------------------------------
step "leave with File Exit"
# The keyboard is back in the editor once the Save As dialog has gone.
atspi wait-focus editor 60
keys alt+f
atspi wait-menu File 60
keys x
wait_for 60 ended || fail "the program was still running 60 s after File Exit"
status=0
wait "$vesk_pid" || status=$?
vesk_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -qxF "Project=$proj/hello.vesk" "$XDG_CONFIG_HOME/Vesk.ini" ||
  fail "the profile does not name the project after the exit"

# --- a project and a source named on the command line --------------------------------
step "start again with another project and its source named on the command line"
greet="$tmp/work/greet"
mkdir -p "$greet"
printf 'class Greet {\n    String hello() { return "hello"; }\n}\n' >"$greet/Greet.java"
write_project "$greet/greet.vesk" "" "" "$greet/Greet.java"
# The profile still names hello.vesk: the project named here takes its place.
start_main_window '^Vesk - greet - Greet\.java' "Vesk - greet - Greet.java" "$greet/greet.vesk" "$greet/Greet.java"
atspi wait-text editor 'return "hello"' 120 >/dev/null
shot 9-command-line

# --- Greet.java changed on disk by another program ------------------------------------
step "Greet.java changed on disk while the editor has no changes: read again"
printf 'class Greet {\n    String hello() { return "hi there"; }\n}\n' >"$greet/Greet.java"
atspi wait-text editor 'return "hi there"' 60 >/dev/null

step "changed again while the editor has changes: asked, kept, and Save asks first"
focus_window "$main" "the main window"
atspi wait-focus editor 60
keys ctrl+End
xdotool type --delay 15 "// mine"
atspi wait-text editor '// mine' 60 >/dev/null
# Put in place by a rename, as many programs save: one change. Written in place, a check
# between the truncation and the write (a writer held up on a busy machine) would see
# two changes and rightly ask twice.
printf 'class Greet {\n    String hello() { return "theirs"; }\n}\n' >"$tmp/Greet.theirs"
mv -f "$tmp/Greet.theirs" "$greet/Greet.java"
# The question is a message box named after the program.
answer() { # what to press in the next question box, and what it is about
  local box
  box="$(find_window '^Vesk$' 60)"
  [ -n "$box" ] || fail "no question came $2"
  focus_window "$box" "the question $2"
  keys "$1"
  box_closed() {
    ! window_shown '^Vesk$'
  }
  wait_for 60 box_closed || fail "the question $2 stayed open after $1"
}
answer n "when the file changed under the editor's changes"
[[ "$(atspi text editor)" == *"// mine"* ]] || fail "No to reading the file again lost the changes"
# The keyboard is back in the editor once the question has gone.
atspi wait-focus editor 60
keys ctrl+s
answer y "before Save replaced the other program's change"
saved_mine() {
  grep -qF "// mine" "$greet/Greet.java" && ! grep -qF theirs "$greet/Greet.java"
}
wait_for 60 saved_mine || fail "Greet.java on disk is not the editor's text after Save"
shot 10-changed-on-disk

step "leave with File Exit"
focus_window "$main" "the main window"
atspi wait-focus editor 60
keys alt+f
atspi wait-menu File 60
keys x
wait_for 60 ended || fail "the program was still running 60 s after File Exit"
status=0
wait "$vesk_pid" || status=$?
vesk_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"

echo "PASS: the session ran through; screenshots in $out"
