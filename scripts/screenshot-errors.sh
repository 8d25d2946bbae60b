#!/usr/bin/env bash
# Takes docs/error-navigation.png: a source compiled with a warning and two errors, its
# lines marked in the editor's margin, and the second message reached with F4, its line
# highlighted in the output pane and the caret at javac's column. Runs the program under
# an X server of its own (Xvfb).
#   scripts/screenshot-errors.sh [BUILD_DIR]     (default: build)
# Needs Xvfb, xdotool, ImageMagick and javac (Debian packages xvfb, xdotool, imagemagick,
# openjdk-17-jdk-headless).
set -euo pipefail
# shellcheck source=scripts/screenshot-lib.sh
source "$(dirname "$0")/screenshot-lib.sh"
shot_init screenshot-errors.sh "${1:-}" javac

mkdir -p "$work/src/com/acme/shop"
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

shot_screen 1280x900
shot_start "$work/src" Shop.vesk com/acme/shop/Basket.java
win="$(shot_window '^Vesk')"
shot_size "$win" 1100 780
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
shot_take 1100 780 error-navigation.png
