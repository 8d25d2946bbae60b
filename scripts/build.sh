#!/usr/bin/env bash
# Configures and builds Vesk into build/ (or the directory and options given).
#   scripts/build.sh [BUILD_DIR] [CMAKE_OPTIONS...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
shift || true
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${VESK_BUILD_TYPE:-RelWithDebInfo}" "$@"
cmake --build "$dir" -j"$(nproc)"
