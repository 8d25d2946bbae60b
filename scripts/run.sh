#!/usr/bin/env bash
# Installs what is missing, builds Vesk and starts it with the arguments given.
# The program alone is built, optimised, in build-release/: a folder of its own, so
# that the Debug build of the tests in build/ is never rebuilt in another type.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
dir="$root/build-release"
generator=()
if [ ! -f "$dir/CMakeCache.txt" ]; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESK_TESTS=OFF -DVESK_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target vesk
exec "$dir/vesk" "$@"
