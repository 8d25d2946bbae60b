#!/usr/bin/env bash
# A user's session with the installed Vesk in a real X server, driven with keys and the
# mouse: the profile's project opens at the start, a source is opened with File Open,
# compiled with F7, its error found by a double click on javac's message and fixed by
# typing, saved in Unix format with Ctrl+S and compiled again, then the project rebuilt
# from the Build menu and the program left with File Exit. Files on disk and screenshots
# are checked after each step.
#
#   tests/e2e/session.sh BUILD_DIR
#
# Runs in an Xvfb server of its own (1024x768, no window manager), or in the X server
# that $DISPLAY names when it is set. Needs Xvfb, xdotool, ImageMagick's import and
# convert, python3 and the JDK's javac. Screenshots and the program's messages are left
# in BUILD_DIR/e2e/; a failed step names itself and leaves a screenshot of the moment.
set -Eeuo pipefail

build="$(realpath "${1:?usage: session.sh BUILD_DIR}")"
here="$(cd "$(dirname "$0")" && pwd)"
out="$build/e2e"
rm -rf "$out"
mkdir -p "$out"
# The session's own messages go to session.log there too.
exec > >(tee "$out/session.log") 2>&1

for tool in xdotool import convert python3 javac cmake; do
  command -v "$tool" >/dev/null || { echo "session.sh: $tool is missing" >&2; exit 1; }
done

tmp="$(mktemp -d)"
vesk_pid=
xvfb_pid=
cleanup() {
  for pid in $vesk_pid $xvfb_pid; do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$tmp"
}
trap cleanup EXIT

step_name="setting up"
step() {
  step_name="$1"
  echo "--- $step_name"
}
shot() {
  import -window root "$out/$1.png"
}
failing=
fail() {
  [ -z "$failing" ] || exit 1
  failing=1
  local name
  name="failed-$(echo "$step_name" | tr -c 'a-zA-Z0-9\n' '-' | tr -s '-')"
  shot "$name" 2>/dev/null || true
  echo "FAILED at \"$step_name\": $*" >&2
  echo "  screenshot: $out/$name.png" >&2
  echo "  windows shown: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null |
    sed 's/.*/"&"/' | paste -sd, -)" >&2
  if [ -s "$out/vesk.log" ]; then
    echo "  the program's messages (last lines):" >&2
    tail -n 20 "$out/vesk.log" | sed 's/^/    /' >&2
  fi
  exit 1
}
# Any other command that fails ends the session with its name.
trap 'fail "a command failed: $BASH_COMMAND"' ERR
# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds="$1"
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
running() {
  kill -0 "$vesk_pid" 2>/dev/null
}
# The id of the visible window whose title matches the pattern, waiting up to $2 s.
find_window() {
  local ids
  ids="$(timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null)" || true
  echo "${ids%%$'\n'*}"
}
# Whether a window whose title matches the pattern is shown now.
window_shown() {
  xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}
# Gives the main window the keyboard, as a click on it would, then sends the keys.
keys_to_main() {
  timeout 10 xdotool windowfocus --sync "$main" || fail "the main window did not take the focus"
  xdotool key --delay 60 "$@"
}
geometry() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  echo "$X $Y $WIDTH $HEIGHT"
}
# Whether a compile is running: its redirect file lives in the program's temp directory
# from before the compiler starts until its output is in the pane.
compiling() {
  compgen -G "$tmp/tmpdir/tmp*" >/dev/null
}
not_compiling() {
  ! compiling
}
mtime() {
  stat -c %y "$1" 2>/dev/null || echo none
}
changed_since() { # file, earlier mtime
  [ "$(mtime "$1")" != "$2" ]
}

# --- the X server -----------------------------------------------------------------------
if [ -z "${DISPLAY:-}" ]; then
  step "start Xvfb"
  command -v Xvfb >/dev/null || fail "Xvfb is missing (Debian: xvfb)"
  # Xvfb chooses a free display itself and writes its number when it takes
  # connections: sessions side by side never race for a number.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  xvfb_ready() {
    [ -s "$tmp/display" ]
  }
  wait_for 15 xvfb_ready || fail "Xvfb did not start within 15 s (see $out/xvfb.log)"
  DISPLAY=":$(head -n 1 "$tmp/display")"
  export DISPLAY
fi
echo "X server $DISPLAY"

# --- the installed program --------------------------------------------------------------
step "install the build"
cmake --install "$build" --prefix "$tmp/prefix" >"$out/install.log" 2>&1 ||
  fail "cmake --install failed (see $out/install.log)"
vesk="$tmp/prefix/bin/vesk"
[ -x "$vesk" ] || fail "the install put no program at bin/vesk"

# --- a project written as bytes, and a profile that names it ----------------------------
step "write the project and the profile"
proj="$tmp/work/hello"
mkdir -p "$proj" "$tmp/config" "$tmp/tmpdir" "$tmp/runtime"
chmod 700 "$tmp/runtime"
# Hello.java has Unix line ends and a missing semicolon on line 3.
printf 'public class Hello {\n    public static void main(String[] args) {\n        System.out.println("Hello, world!")\n    }\n}\n' >"$proj/Hello.java"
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
pstr() {
  [ "${#1}" -lt 255 ] || fail "path too long for a one-byte length: $1"
  # shellcheck disable=SC2059 # the length byte is made as a printf escape
  printf "\\x$(printf %02x "${#1}")"
  printf '%s' "$1"
}
{
  printf '\x02\x00\x00\x00\x03\x00'
  pstr "$proj/Hello.java"
  pstr "$proj/World.java"
  pstr "$proj/Old.java"
  pstr "Hello.java"
  pstr ""
} >"$proj/hello.vesk"
printf '[Vesk]\nProject=%s\n' "$proj/hello.vesk" >"$tmp/config/Vesk.ini"

export XDG_CONFIG_HOME="$tmp/config"
export XDG_RUNTIME_DIR="$tmp/runtime"
export TMPDIR="$tmp/tmpdir"
export QT_QPA_PLATFORM=xcb
# For a sanitizer build: Qt and the desktop libraries keep allocations for the life of
# the process, so leaks are not checked unless asked for; libxkbcommon-x11 hands strndup
# buffers without a final NUL, which the strict string checks report, and that
# library's calls are not ours to check.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}:suppressions=$here/asan.supp"
unset TERMINAL

# --- start: the profile's project opens -------------------------------------------------
step "start with the profile's project"
"$vesk" >"$out/vesk.log" 2>&1 &
vesk_pid=$!
main="$(find_window '^Vesk - hello$' 30)"
running || fail "the program ended at its start"
[ -n "$main" ] || fail "no window named \"Vesk - hello\" within 30 s"
read -r wx wy ww wh < <(geometry)
echo "main window $main at $wx,$wy, ${ww}x$wh"
shot 1-started

# --- open the source through File Open --------------------------------------------------
step "open Hello.java with Ctrl+O"
keys_to_main ctrl+o
dialog="$(find_window '^Open$' 15)"
[ -n "$dialog" ] || fail "Ctrl+O showed no dialog named \"Open\""
timeout 10 xdotool windowfocus --sync "$dialog" || fail "the Open dialog did not take the focus"
sleep 0.3
xdotool type --delay 15 "$proj/Hello.java"
# The dialog may show a list of completions under the name, as a user sees it; Enter
# then takes the completion, and a second Enter opens the file.
xdotool key Return
returns=1
last_return=$SECONDS
deadline=$((SECONDS + 30))
until window_shown '^Vesk - hello - Hello\.java'; do
  [ "$SECONDS" -lt "$deadline" ] ||
    fail "the title did not become \"Vesk - hello - Hello.java\" within 30 s of Enter"
  if [ "$returns" -lt 3 ] && [ $((SECONDS - last_return)) -ge 3 ] && window_shown '^Open$' &&
    timeout 5 xdotool windowfocus --sync "$dialog" 2>/dev/null; then
    echo "the Open dialog is still open: Enter again"
    xdotool key Return
    returns=$((returns + 1))
    last_return=$SECONDS
  fi
  sleep 0.1
done
echo "opened $((SECONDS - last_return)) s after the last Enter"
shot 2-opened

# --- F7: javac's error in the output pane -----------------------------------------------
step "compile with F7"
keys_to_main F7
# Whether the screenshot shows the output pane with text in it. (The answer is read
# whole: grep -q on a pipe could end the reader early.)
pane_has_text() { # screenshot
  local rows
  rows="$(python3 "$here/screen.py" pane "$1" "$wx" "$wy" "$ww" "$wh" 2>/dev/null)" || return 1
  [[ "$rows" == *$'\ntext '* ]]
}
pane_shown_with_text() {
  import -window root "$tmp/pane.png" && pane_has_text "$tmp/pane.png"
}
wait_for 20 pane_shown_with_text || fail "no output pane with text within 20 s of F7"
wait_for 60 not_compiling || fail "the compile did not end within 60 s"
[ ! -e "$proj/Hello.class" ] || fail "Hello.class was written from a source with an error"
shot 3-compiled-with-error

# --- double-click javac's message -------------------------------------------------------
step "double-click the error line"
# A click in the pane, right of its text, gives it the keyboard; Ctrl+Home shows its top.
xdotool mousemove $((wx + ww * 3 / 4)) $((wy + wh - 60)) click 1
xdotool key ctrl+Home
sleep 0.5
shot 4-pane-at-top
# The pane's first lines are fixed: the progress line, "File Compiled...", a blank
# line, the Errors separator, then javac's first line "Hello.java:3: error: ...".
point="$(python3 "$here/screen.py" line "$out/4-pane-at-top.png" "$wx" "$wy" "$ww" "$wh" 4)" ||
  fail "could not find the line of javac's message in the output pane"
read -r ex ey <<<"$point"
echo "javac's message at $ex,$ey"
xdotool mousemove "$ex" "$ey" click --repeat 2 --delay 80 1
sleep 0.5
shot 5-error-line-selected

# --- type the corrected line over the selected one and save -----------------------------
step "type the fixed line and save with Ctrl+S"
xdotool type --delay 15 "$fixed_line"
sleep 0.3
keys_to_main ctrl+s
saved_fixed() {
  cmp -s "$proj/Hello.java" "$tmp/Hello.fixed"
}
if ! wait_for 10 saved_fixed; then
  echo "Hello.java on disk:" >&2
  od -c "$proj/Hello.java" | head -n 20 >&2
  fail "Hello.java is not the fixed source with LF line ends"
fi
shot 6-saved

# --- F7 again: the class file -----------------------------------------------------------
step "compile the fixed source with F7"
keys_to_main F7
hello_compiled() {
  [ -e "$proj/Hello.class" ] && not_compiling
}
wait_for 60 hello_compiled || fail "no Hello.class within 60 s of F7"
sleep 0.3
shot 7-compiled

# --- Rebuild All from the Build menu ----------------------------------------------------
step "Rebuild All from the Build menu"
hello_class_time="$(mtime "$proj/Hello.class")"
# Alt+B opens the Build menu; R goes to Rebuild All, the first of its items marked R,
# and Enter chooses it.
keys_to_main alt+b
sleep 0.5
xdotool key r
sleep 0.3
shot 8-build-menu
xdotool key Return
rebuilt() {
  [ -e "$proj/World.class" ] && changed_since "$proj/Hello.class" "$hello_class_time" &&
    not_compiling
}
wait_for 90 rebuilt ||
  fail "Rebuild All did not compile the main class and World.java within 90 s" \
    "(World.class: $(mtime "$proj/World.class"); Hello.class: $(mtime "$proj/Hello.class"))"
[ "$(mtime "$proj/Old.class")" = "$old_class_time" ] ||
  fail "Rebuild All compiled Old.java, whose class file was up to date"
sleep 0.5

# --- what the screen shows --------------------------------------------------------------
step "screenshot after Rebuild All"
shot session
convert "$out/session.png" -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/session-window.png"
summary="$(python3 "$here/screen.py" check "$out/session.png" "$wx" "$wy" "$ww" "$wh")" ||
  fail "the screenshot shows no window contents"
echo "screenshot: $summary"
pane_has_text "$out/session.png" ||
  fail "the output pane shows no text after Rebuild All"

# --- File Exit --------------------------------------------------------------------------
step "leave with File Exit"
keys_to_main alt+f
sleep 0.5
xdotool key x
ended() {
  ! running
}
wait_for 15 ended || fail "the program was still running 15 s after File Exit"
status=0
wait "$vesk_pid" || status=$?
vesk_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -qxF "Project=$proj/hello.vesk" "$tmp/config/Vesk.ini" ||
  fail "the profile does not name the project after the exit"

echo "PASS: the session ran through; screenshots in $out"
