#!/usr/bin/env bash
# Takes docs/error-navigation.png: a source compiled with a warning and two errors, its
# lines marked in the editor's margin, and the second message reached with F4, its line
# highlighted in the output pane and the caret at javac's column. Runs the program under
# an X server of its own (Xvfb).
#   scripts/screenshot-errors.sh [BUILD_DIR]     (default: build)
# Needs Xvfb, xdotool, ImageMagick and javac (Debian packages xvfb, xdotool, imagemagick,
# openjdk-17-jdk-headless).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
vesk="$build/vesk"
for tool in Xvfb xdotool import javac; do
  command -v "$tool" >/dev/null || { echo "screenshot-errors.sh: $tool is missing" >&2; exit 1; }
done
[ -x "$vesk" ] || { echo "screenshot-errors.sh: no $vesk (build first)" >&2; exit 1; }

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/config" "$work/src/com/acme/shop"
cat >"$work/src/com/acme/shop/Basket.java" <<'EOF2'
package com.acme.shop;

import java.util.ArrayList;
import java.util.List;

/** The items a customer has chosen, and what they cost. */
public class Basket {
    private final List<Item> items = new ArrayList<>();

    public void add(Item item) {
        items.add(item);
    }

    public int total() {
        Integer sum = new Integer(0);
        for (Item item : items) {
            sum += item.price() * item.count;
        }
        return summ;
    }

    public static void main(String[] args) {
        Basket basket = new Basket();
        basket.add(new Item("tea", 3));
        System.out.println(basket.total());
    }
}
EOF2
cat >"$work/src/com/acme/shop/Item.java" <<'EOF2'
package com.acme.shop;

/** One thing in a basket. */
public class Item {
    private final String name;
    private final int price;

    public Item(String name, int price) {
        this.name = name;
        this.price = price;
    }

    public int price() {
        return price;
    }
}
EOF2
python3 - "$work/src" <<'EOF2'
import os, sys
src = sys.argv[1]
def s(text):
    b = text.encode()
    return bytes([len(b)]) + b
files = [os.path.join(src, 'com/acme/shop/Item.java'), os.path.join(src, 'com/acme/shop/Basket.java')]
data = bytes([2, 0, 0, 0, len(files), 0]) + b''.join(s(f) for f in files) + s('Basket.java') + s('')
open(os.path.join(src, 'Shop.vesk'), 'wb').write(data)
EOF2

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export XDG_CONFIG_HOME="$work/config"
(cd "$work/src" && exec "$vesk" Shop.vesk com/acme/shop/Basket.java) >"$work/vesk.log" 2>&1 &
pids+=($!)

wait_for() { # a window whose name matches
  for _ in $(seq 200); do
    xdotool search --name "$1" 2>/dev/null | head -n 1 && return 0
    sleep 0.1
  done
  echo "screenshot-errors.sh: no window named $1" >&2
  cat "$work/vesk.log" >&2
  exit 1
}
win="$(wait_for '^Vesk')"
xdotool windowsize "$win" 1100 780 windowmove "$win" 0 0
sleep 1
xdotool windowfocus --sync "$win" 2>/dev/null || true
# Compile, then Next Error twice: the warning, then the first error.
xdotool key F7
for _ in $(seq 100); do
  [ -f "$work/src/com/acme/shop/Item.class" ] && break
  sleep 0.2
done
sleep 2
xdotool key F4
sleep 0.5
xdotool key F4
sleep 1
import -window root -crop 1100x780+0+0 "$root/docs/error-navigation.png"
echo "screenshot-errors.sh: wrote docs/error-navigation.png"
