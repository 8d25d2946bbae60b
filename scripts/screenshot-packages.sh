#!/usr/bin/env bash
# Takes docs/project-by-package.png: a to-do program of two packages, a source of the
# default package and a page, its tree shown by package (View > By Package) beside the
# main class's editor. Runs the program under an X server of its own (Xvfb).
#   scripts/screenshot-packages.sh [BUILD_DIR]     (default: build)
# Needs Xvfb, xdotool and ImageMagick (Debian packages xvfb, xdotool, imagemagick).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
vesk="$build/vesk"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot-packages.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$vesk" ] || { echo "screenshot-packages.sh: no $vesk (build first)" >&2; exit 1; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

todo="$work/todo"
pkg="$todo/src/com/example/todo"
mkdir -p "$work/config" "$pkg/store" "$todo/web"
type_file() { # file package kind name
  printf 'package %s;\n\npublic %s %s {\n}\n' "$2" "$3" "$4" >"$1"
}
cat >"$pkg/Main.java" <<'EOF2'
package com.example.todo;

import com.example.todo.store.FileStore;

/** Reads the to-do list, adds what the arguments say, and prints it. */
public class Main {
    public static void main(String[] args) throws Exception {
        TaskList list = new FileStore("todo.txt").load();
        for (String text : args) {
            list.add(new Task(text, Priority.NORMAL));
        }
        System.out.println(list);
    }
}
EOF2
type_file "$pkg/Task.java" com.example.todo record 'Task(String text, Priority priority)'
type_file "$pkg/TaskList.java" com.example.todo class TaskList
type_file "$pkg/Priority.java" com.example.todo enum Priority
type_file "$pkg/store/Store.java" com.example.todo.store interface Store
type_file "$pkg/store/FileStore.java" com.example.todo.store class FileStore
printf 'public class Scratch {\n}\n' >"$todo/src/Scratch.java"
printf '<html><body>To do</body></html>\n' >"$todo/web/index.html"
python3 - "$todo" <<'EOF2'
import os, sys
todo = sys.argv[1]
def s(text):
    b = text.encode()
    return bytes([len(b)]) + b
names = ['src/com/example/todo/Main.java', 'src/com/example/todo/Task.java',
         'src/com/example/todo/TaskList.java', 'src/com/example/todo/Priority.java',
         'src/com/example/todo/store/Store.java', 'src/com/example/todo/store/FileStore.java',
         'src/Scratch.java', 'web/index.html']
files = [os.path.join(todo, n) for n in names]
data = bytes([2, 0, 0, 0, len(files), 0]) + b''.join(s(f) for f in files) + s('Main.java') + s('index.html')
open(os.path.join(todo, 'Todo.vesk'), 'wb').write(data)
EOF2
printf '[ProjectTree]\nByPackage=1\n' >"$work/config/Vesk.ini"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config"
(cd "$todo" && exec "$vesk" Todo.vesk src/com/example/todo/Main.java) >"$work/vesk.log" 2>&1 &
pids+=($!)

win=""
for _ in $(seq 300); do
  win="$(xdotool search --name '^Vesk' 2>/dev/null | head -n 1)" && [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "screenshot-packages.sh: no Vesk window" >&2; cat "$work/vesk.log" >&2; exit 1; }
xdotool windowsize "$win" 1000 640 windowmove "$win" 0 0
sleep 2
import -window root -crop 1000x640+0+0 "$root/docs/project-by-package.png"
echo "screenshot-packages.sh: wrote docs/project-by-package.png"
