#!/usr/bin/env bash
# A project worked on from the keyboard alone, as a user does it, with the installed Vesk
# in a real X server, read over the accessibility bus: from the editor F6 gives the
# keyboard to the project tree, Down goes to another source and Enter opens it; File >
# New Class makes a class in the package of that source (the folder, the file with its
# package line) and opens it; Build > Run Main Class runs the program with the project's
# arguments, which it prints in the Console.
#
#   tests/e2e/project.sh BUILD_DIR
#
# Runs in an Xvfb server and a session bus of its own; screenshots, the program's
# messages and the session's log are left in BUILD_DIR/e2e/project/.
set -Eeuo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=tests/e2e/lib.sh
source "$here/lib.sh"

e2e_start_desktop "${1:?usage: project.sh BUILD_DIR}" project
command -v javac >/dev/null || fail "javac is missing"
tree() {
  E2E_PROGRAM_PID="$vesk_pid" "$python" "$here/project_atspi.py" "$@"
}
panes() {
  E2E_PROGRAM_PID="$vesk_pid" "$python" "$here/debug_atspi.py" "$@"
}

step "write the project, its settings and the profile"
proj="$tmp/work/todo"
package="$proj/src/com/example/todo"
mkdir -p "$package"
cat >"$package/Main.java" <<'JAVA'
package com.example.todo;

public class Main {
    public static void main(String[] args) {
        StringBuilder line = new StringBuilder("arguments:");
        for (String arg : args)
            line.append(" [").append(arg).append(']');
        System.out.println(line);
    }
}
JAVA
printf 'package com.example.todo;\n\npublic class Task {\n}\n' >"$package/Task.java"
(cd "$proj/src" && javac com/example/todo/Main.java com/example/todo/Task.java) ||
  fail "the project's sources do not compile"
write_project "$proj/todo.vesk" "Main.java" "" "$package/Main.java" "$package/Task.java"
cat >"$proj/todo.vesk.ini" <<INI
[Project]
Folder=$proj

[Run]
Arguments=one "two words" "it's"
INI
printf '[Vesk]\nProject=%s\n\n[Debug]\nRunInConsole=1\n' "$proj/todo.vesk" \
  >"$XDG_CONFIG_HOME/Vesk.ini"

step "start with the profile's project and Main.java"
start_main_window '^Vesk - todo - Main\.java$' "Vesk - todo - Main.java" "$package/Main.java"
focus_window "$main" "the main window"
atspi wait-focus editor 120

step "F6: the keyboard in the project tree"
keys F6
current="$(tree wait-tree . 60)"
echo "    current: $current"
shot 1-tree

step "Down to Task.java, Enter opens it"
for _ in 1 2 3; do
  [ "$current" != Task.java ] || break
  keys Down
  # Another item than the one before.
  current="$(tree wait-tree "^(?!$(printf '%s' "$current" | sed 's/[][\\.*^$+?(){}|]/\\&/g')\$)" 60)"
  echo "    current: $current"
done
[ "$current" = Task.java ] || fail "Down did not reach Task.java: the current item is $current"
keys Return
[ -n "$(find_window '^Vesk - todo - Task\.java$' 60)" ] || fail "Enter did not open Task.java"
shot 2-opened

step "File > New Class: Note in the package of Task.java"
keys alt+f
atspi wait-menu File 60
keys e
atspi wait-field 'New Class' 60
xdotool type --delay 40 Note
atspi wait-field-text 'New Class' Note 30
shot 3-new-class
keys Return
[ -n "$(find_window '^Vesk - todo - Note\.java$' 60)" ] || fail "New Class did not open Note.java"
[ -f "$package/Note.java" ] || fail "Note.java is not in its package's folder"
[ "$(head -n 1 "$package/Note.java")" = 'package com.example.todo;' ] ||
  fail "Note.java does not begin with its package line"
shot 4-note

step "Build > Run Main Class: the arguments in the Console"
keys alt+b
atspi wait-menu Build 60
highlighted=
for _ in 1 2 3 4; do
  keys r
  highlighted="$(tree wait-highlight "$highlighted" 30)"
  [ "$highlighted" != "Run Main Class" ] || break
done
[ "$highlighted" = "Run Main Class" ] || fail "r did not reach Run Main Class in the Build menu"
keys Return
console="$(panes wait-console 'arguments: \[one\] \[two words\] \[it'\''s\]' 120)"
echo "$console" | sed 's/^/    /'
shot 5-run

echo "PASS: F6 to the tree, Down and Enter, New Class in the package, Run Main Class with arguments"
