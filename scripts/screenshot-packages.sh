#!/usr/bin/env bash
# Takes docs/project-by-package.png: a to-do program of two packages, a source of the
# default package and a page, its tree shown by package (View > By Package) beside the
# main class's editor. Runs the program under an X server of its own (Xvfb).
#   scripts/screenshot-packages.sh [BUILD_DIR]     (default: build)
# Needs Xvfb, xdotool and ImageMagick (Debian packages xvfb, xdotool, imagemagick).
set -euo pipefail
# shellcheck source=scripts/screenshot-lib.sh
source "$(dirname "$0")/screenshot-lib.sh"
shot_init screenshot-packages.sh "${1:-}"

todo="$work/todo"
pkg="$todo/src/com/example/todo"
mkdir -p "$pkg/store" "$todo/web"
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

shot_screen 1280x900
shot_start "$todo" Todo.vesk src/com/example/todo/Main.java
win="$(shot_window '^Vesk')"
shot_size "$win" 1000 640
sleep 2
shot_take 1000 640 project-by-package.png
