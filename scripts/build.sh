#!/usr/bin/env bash
# Configures and builds Vesk into build/ (or the directory and options given).
#   scripts/build.sh [BUILD_DIR] [CMAKE_OPTIONS...]
# The build type is $VESK_BUILD_TYPE; without it a new folder is RelWithDebInfo and a
# configured one keeps its type (changing it would rebuild every target).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
type=()
if [ -n "${VESK_BUILD_TYPE:-}" ]; then
  type=(-DCMAKE_BUILD_TYPE="$VESK_BUILD_TYPE")
elif [ ! -f "$dir/CMakeCache.txt" ]; then
  type=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake -S . -B "$dir" -G Ninja "${type[@]}" "$@"
cmake --build "$dir" -j"$(nproc)"
