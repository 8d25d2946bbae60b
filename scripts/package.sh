#!/usr/bin/env bash
# Builds the Debian package of Vesk and prints its path (the only line on
# standard output; the build's own messages go to standard error).
#   scripts/package.sh [BUILD_DIR]     (default build-release/, the optimised build of run.sh)
# Needs cmake, ninja-build, g++, the Qt 6 and QScintilla development packages,
# and dpkg-dev for dpkg-shlibdeps, which works out the package's dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-release}"

if ! command -v dpkg-shlibdeps >/dev/null; then
  echo "package.sh: dpkg-shlibdeps is missing (Debian: dpkg-dev)" >&2
  exit 1
fi
# The generator is chosen once, when the build directory is new.
generator=()
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi

cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE="${VESK_BUILD_TYPE:-RelWithDebInfo}" \
  -DVESK_TESTS=OFF -DVESK_BENCH=OFF >&2
cmake --build "$dir" -j"$(nproc)" >&2

rm -f "$dir"/vesk_*.deb
(cd "$dir" && cpack -G DEB >&2)

debs=("$dir"/vesk_*.deb)
if [ ! -f "${debs[0]}" ]; then
  echo "package.sh: cpack made no package in $dir" >&2
  exit 1
fi
realpath "${debs[0]}"
