# What the screenshot scripts share, sourced by them (bash):
#   source "$(dirname "$0")/screenshot-lib.sh"; shot_init NAME BUILD_DIR TOOLS...
# shot_init checks the tools and the build ($vesk) and makes a temporary folder $work,
# removed at the end with every process started here; shot_screen starts an X server of
# its own with the profile in $work/config; shot_start runs the program in a folder;
# shot_window waits for a window; shot_take sizes a window and writes its picture.

shot_init() { # script name, build folder (default: build), tools beyond Xvfb and import
  shot_name="$1"
  root="$(cd "$(dirname "$0")/.." && pwd)"
  build="$(cd "${2:-$root/build}" && pwd)"
  vesk="$build/vesk"
  shift 2
  local tool
  for tool in Xvfb xdotool import "$@"; do
    command -v "$tool" >/dev/null || { echo "$shot_name: $tool is missing" >&2; exit 1; }
  done
  [ -x "$vesk" ] || { echo "$shot_name: no $vesk (build first)" >&2; exit 1; }
  work="$(mktemp -d)"
  mkdir -p "$work/config"
  pids=()
  trap shot_cleanup EXIT
}

shot_cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}

shot_screen() { # WIDTHxHEIGHT
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
  pids+=($!)
  local i
  for i in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
  export XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
}

shot_start() { # folder, arguments
  local folder="$1"
  shift
  (cd "$folder" && exec "$vesk" "$@") >"$work/vesk.log" 2>&1 &
  pids+=($!)
}

shot_window() { # a window whose name matches: prints its id
  local i
  for i in $(seq 300); do
    xdotool search --name "$1" 2>/dev/null | head -n 1 && return 0
    sleep 0.1
  done
  echo "$shot_name: no window named $1" >&2
  cat "$work/vesk.log" >&2
  exit 1
}

shot_size() { # window, width, height: at the screen's top left
  xdotool windowsize "$1" "$2" "$3" windowmove "$1" 0 0
}

shot_take() { # width, height, file under docs/
  import -window root -crop "${1}x${2}+0+0" "$root/docs/$3"
  echo "$shot_name: wrote docs/$3"
}
