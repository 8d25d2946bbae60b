# Helpers of the end-to-end scripts, sourced by them (bash):
#   here="$(cd "$(dirname "$0")" && pwd)"; source "$here/lib.sh"
#   e2e_init BUILD_DIR NAME       output in BUILD_DIR/e2e/NAME/, a temporary folder $tmp
#   e2e_start_desktop BUILD_DIR NAME  e2e_init, then openbox, both buses and the build
#   start_display WM              an Xvfb of its own; WM "openbox" or "none"
#   start_session_bus             a D-Bus session bus of its own
#   start_accessibility_bus       the accessibility bus on it, a screen reader said to be on
#   install_build                 the build installed into $tmp/prefix: $vesk
#   start_vesk [ARGS...]          the program, its messages in $out/vesk.log; $vesk_pid
#   start_main_window PATTERN TITLE [ARGS...]  the same, and its main window: $main
#   write_project FILE MAIN_CLASS MAIN_HTML SOURCE...  a .vesk file
# and the step helpers below (step, fail, shot, wait_for, keys, atspi, ...). Every process
# started here is ended by its pid when the script ends, the program first. A failed
# step names itself, leaves a screenshot of the moment and the program's last messages.
#
# The machine may be slow or busy (a CI runner, the whole suite beside the session): the
# helpers wait on conditions, never for a fixed time, and their deadlines are limits far
# beyond what a step takes when all is well. Keys go to a window only once the program
# itself has given the keyboard to what is to receive them (read over AT-SPI): the X
# server's focus alone is not enough, a window manager or the program may move it after.
#
# Needs Xvfb, xdotool, ImageMagick's import, the JDK's javac, dbus-daemon, at-spi2-core,
# python3 with the GObject bindings of libatspi, and openbox for WM "openbox".

e2e_init() {
  build="$(realpath "${1:?usage: BUILD_DIR NAME}")"
  out="$build/e2e/${2:?usage: BUILD_DIR NAME}"
  rm -rf "$out"
  mkdir -p "$out"
  # The script's own messages go to session.log there too.
  exec > >(tee "$out/session.log") 2>&1

  for tool in Xvfb xdotool import convert javac cmake dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
  done
  # The Python that has the accessibility bindings (a python3 of the user's own, first
  # on PATH, may not have them).
  python=
  for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null; then
      python="$candidate"
      break
    fi
  done
  [ -n "$python" ] || { echo "$0: no python3 with gir1.2-atspi-2.0 and python3-gi" >&2; exit 1; }

  tmp="$(mktemp -d)"
  mkdir -p "$tmp/config" "$tmp/tmpdir" "$tmp/runtime" "$tmp/cache"
  chmod 700 "$tmp/runtime"
  # Everything started here keeps its files in the temporary folder: the profile, the
  # runtime folder with the buses' sockets, caches.
  export XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" XDG_CACHE_HOME="$tmp/cache" XDG_STATE_HOME="$tmp/state"
  export TMPDIR="$tmp/tmpdir" GSETTINGS_BACKEND=memory
  unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS NO_AT_BRIDGE TERMINAL
  export QT_QPA_PLATFORM=xcb
  # For a sanitizer build: Qt and the desktop libraries keep allocations for the life of
  # the process, so leaks are not checked unless asked for; libxkbcommon-x11 hands strndup
  # buffers without a final NUL, which the strict string checks report, and that
  # library's calls are not ours to check.
  export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}:suppressions=$here/asan.supp"

  pids=()
  vesk_pid=
  started_at="$EPOCHREALTIME"
  trap e2e_cleanup EXIT
  # A command that fails ends the script with its name; in a command substitution the
  # status goes to the line that asked for it.
  trap '[ "$BASH_SUBSHELL" -gt 0 ] || fail "a command failed: $BASH_COMMAND"' ERR
}

# What a session on a desktop begins with: e2e_init, an X server with openbox, the session
# bus with the accessibility bus on it, and the build installed.
e2e_start_desktop() { # BUILD_DIR NAME
  e2e_init "$1" "$2"
  start_display openbox
  start_session_bus
  start_accessibility_bus
  install_build
}

e2e_cleanup() {
  local i
  if [ -n "$vesk_pid" ]; then
    pids+=("$vesk_pid")
  fi
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    end_process "${pids[$i]}"
  done
  rm -rf "$tmp"
}

# Ends a process started here: asked with SIGTERM, killed if it has not gone within 10 s
# (a hung program must not keep the session, nor leave its X server, behind).
end_process() {
  local pid="$1" deadline
  ours "$pid" || return 0
  kill "$pid" 2>/dev/null || true
  deadline=$((SECONDS + 10))
  while ours "$pid" && [ "$SECONDS" -lt "$deadline" ] && ! exited "$pid"; do
    sleep 0.1
  done
  if ours "$pid" && ! exited "$pid"; then
    echo "process $pid did not end on SIGTERM within 10 s: killed" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}
# Whether the process is still a child of this script. The number of one that ended and
# was reaped may since have gone to another process (numbers wrap around on a busy
# machine, where other sessions start theirs): that one is not ours to end.
ours() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  stat="${stat#* }"
  [ "${stat%% *}" = "$$" ]
}
# Whether a child of this script has exited and waits to be reaped.
exited() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 0
  stat="${stat##*) }"
  [ "${stat%% *}" = Z ]
}

step_name="setting up"
step() {
  step_name="$1"
  echo "--- [$(elapsed)] $step_name"
}
# The time since e2e_init, as "12.3 s": a step that comes close to its deadline shows.
elapsed() {
  local now="${EPOCHREALTIME/[^0-9]/}" start="${started_at/[^0-9]/}"
  local tenths=$(((now - start) / 100000))
  echo "$((tenths / 10)).$((tenths % 10)) s"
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
  echo "FAILED at \"$step_name\" after $(elapsed): $*" >&2
  echo "  screenshot: $out/$name.png" >&2
  if [ -n "$vesk_pid" ] && ! running; then
    local status=0
    wait "$vesk_pid" 2>/dev/null || status=$?
    vesk_pid=
    echo "  the program has ended, with status $status" >&2
  fi
  echo "  windows shown: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null |
    sed 's/.*/"&"/' | paste -sd, -)" >&2
  if [ -s "$out/vesk.log" ]; then
    echo "  the program's messages (last lines):" >&2
    tail -n 20 "$out/vesk.log" | sed 's/^/    /' >&2
  fi
  exit 1
}
# Waits up to $1 seconds for the command after it to succeed; gives up at once when the
# program has ended (unless its end is what is waited for).
wait_for() {
  local seconds="$1"
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    if [ -n "$vesk_pid" ] && [ "$1" != ended ] && ! running; then
      return 1
    fi
    sleep 0.1
  done
}
running() {
  kill -0 "$vesk_pid" 2>/dev/null && ! exited "$vesk_pid"
}
ended() {
  ! running
}
# The id of the visible window whose title matches the pattern, waiting up to $2 s. A
# search ends at the first X error, as when a window goes while it is read (a window
# manager's frames of a program that has just ended): it is asked again until the end.
find_window() {
  local ids deadline=$((SECONDS + $2))
  while :; do
    ids="$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" || true
    [ -z "$ids" ] && [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.1
  done
  echo "${ids%%$'\n'*}"
}
# Whether a window whose title matches the pattern is shown now.
window_shown() {
  xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}
# Gives the keyboard to a window, as a user's click on it does, and waits until the X
# server has given it.
focus_window() { # window id, what it is
  timeout 60 xdotool windowfocus --sync "$1" || fail "$2 did not take the keyboard focus"
}
# Keys to the window that has the keyboard focus, as a user types them.
keys() {
  xdotool key --delay 60 "$@"
}
# A question to the program over the accessibility bus (tests/e2e/atspi.py). A wait
# ends early, and says so, when the program has ended.
atspi() {
  E2E_PROGRAM_PID="$vesk_pid" "$python" "$here/atspi.py" "$@"
}
mtime() {
  stat -c %y "$1" 2>/dev/null || echo none
}
changed_since() { # file, earlier mtime
  [ "$(mtime "$1")" != "$2" ]
}

# --- the X server and the window manager ----------------------------------------------
start_display() {
  local wm="$1"
  step "start Xvfb"
  # A screen of 1024 by 768 at 96 dpi, as large in inches at a higher $QT_FONT_DPI.
  local dpi="${QT_FONT_DPI:-96}"
  local screen="$((1024 * dpi / 96))x$((768 * dpi / 96))x24"
  # A display number taken at random from a wide range, not the lowest free one: a
  # session that is ending removes its server's socket file after its lock, and a server
  # that took the same number in between would lose its socket to it. Xvfb writes the
  # number when it takes connections; a number in use makes it end at once, and another
  # is tried. No auto-repeat: a key held down for as long as the repeat delay (xdotool or
  # the server held up between a key's press and its release on a busy machine) would be
  # typed twice. No reset: by default the server starts afresh when its last client
  # leaves, and drops a connection that is being made meanwhile (a window manager or the
  # program starting while an xdotool question ends, which then finds no display).
  local attempt number xvfb="" deadline=$((SECONDS + 60))
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    number=$((100 + (RANDOM * 32768 + RANDOM) % 30000))
    [ -e "/tmp/.X$number-lock" ] && continue
    : >"$tmp/display"
    Xvfb ":$number" -displayfd 3 -screen 0 "$screen" -nolisten tcp -r -noreset 3>"$tmp/display" \
      >"$out/xvfb.log" 2>&1 &
    xvfb=$!
    display_ready() {
      [ -s "$tmp/display" ]
    }
    until display_ready || exited "$xvfb" || [ "$SECONDS" -ge "$deadline" ]; do
      sleep 0.1
    done
    display_ready && break
    ! ours "$xvfb" || kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    echo "Xvfb could not take display :$number (attempt $attempt), trying another"
  done
  [ -n "$xvfb" ] || fail "no free display number found for Xvfb"
  pids+=("$xvfb")
  wait_started Xvfb "$xvfb" display_ready "$out/xvfb.log"
  DISPLAY=":$(head -n 1 "$tmp/display")"
  export DISPLAY
  echo "X server $DISPLAY"
  case "$wm" in
  none) ;;
  openbox)
    step "start openbox"
    command -v openbox >/dev/null || fail "openbox is missing (Debian: openbox)"
    openbox --sm-disable >"$out/openbox.log" 2>&1 &
    pids+=($!)
    # Until a window manager runs, xdotool says that none supports the active window.
    wm_running() {
      local answer
      answer="$(xdotool getactivewindow 2>&1)" || true
      [[ "$answer" != *"claims not to support"* ]]
    }
    wait_started openbox "$!" wm_running "$out/openbox.log"
    ;;
  *) fail "unknown window manager \"$wm\"" ;;
  esac
}

# Waits until a server started here is ready: fails at once, with its log, if it has
# ended, and after a minute if it is still not ready.
wait_started() { # name, pid, readiness check, log
  local deadline=$((SECONDS + 60)) status
  until "$3"; do
    if ! kill -0 "$2" 2>/dev/null || exited "$2"; then
      status=0
      wait "$2" 2>/dev/null || status=$?
      sed 's/^/    /' "$4" >&2
      fail "$1 ended with status $status before it was ready (its log above: $4)"
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "$1 was not ready within 60 s (see $4)"
    sleep 0.1
  done
}

# --- the buses ---------------------------------------------------------------------------
start_session_bus() {
  step "start a session bus"
  dbus-daemon --session --nofork --print-address=3 3>"$tmp/bus" >"$out/dbus.log" 2>&1 &
  pids+=($!)
  bus_ready() {
    [ -s "$tmp/bus" ]
  }
  wait_started dbus-daemon "$!" bus_ready "$out/dbus.log"
  DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$tmp/bus")"
  export DBUS_SESSION_BUS_ADDRESS
}

# The accessibility bus, as a screen reader starts it: the bus launcher on the session
# bus, and the screen reader said to be on.
start_accessibility_bus() {
  step "start the accessibility bus"
  local launcher=
  for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    if [ -x "$candidate" ]; then
      launcher="$candidate"
      break
    fi
  done
  [ -n "$launcher" ] || fail "at-spi-bus-launcher is missing (Debian: at-spi2-core)"
  "$launcher" --launch-immediately >"$out/at-spi.log" 2>&1 &
  pids+=($!)
  atspi bus-up 60 "$!" || fail "the accessibility bus did not start (see $out/at-spi.log)"
  atspi screen-reader-on || fail "could not say on the bus that a screen reader is on"
}

# --- the installed program ----------------------------------------------------------------
install_build() {
  step "install the build"
  cmake --install "$build" --prefix "$tmp/prefix" >"$out/install.log" 2>&1 ||
    fail "cmake --install failed (see $out/install.log)"
  vesk="$tmp/prefix/bin/vesk"
  [ -x "$vesk" ] || fail "the install put no program at bin/vesk"
}

start_vesk() {
  "$vesk" "$@" >"$out/vesk.log" 2>&1 &
  vesk_pid=$!
}
# Starts the program with the arguments after the first two and waits for its main
# window, whose title matches the pattern $1 and is named $2 in a failure: $main.
start_main_window() { # title pattern, title for a failure, the program's arguments
  local pattern="$1" title="$2"
  shift 2
  start_vesk "$@"
  main="$(find_window "$pattern" 120)"
  running || fail "the program ended at its start"
  [ -n "$main" ] || fail "no window named \"$title\" within 120 s"
}

# A project file as Vesk writes it (version 2): its sources by their full paths, then
# the main class's file name and the main HTML page, each string after its length in a
# byte.
write_project() { # file, main class, main HTML page, sources...
  local file="$1" main_class="$2" main_html="$3" text
  shift 3
  [ "$#" -lt 255 ] || fail "too many sources for a one-byte count: $#"
  {
    # shellcheck disable=SC2059 # the count is made as a printf escape
    printf "\x02\x00\x00\x00\x$(printf %02x "$#")\x00"
    for text in "$@" "$main_class" "$main_html"; do
      [ "${#text}" -lt 255 ] || fail "path too long for a one-byte length: $text"
      # shellcheck disable=SC2059 # the length byte is made as a printf escape
      printf "\x$(printf %02x "${#text}")"
      printf '%s' "$text"
    done
  } >"$file"
}
