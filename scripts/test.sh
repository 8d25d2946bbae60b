#!/usr/bin/env bash
# Installs what is missing, builds Vesk and runs the whole test suite with CTest.
#   scripts/test.sh              the normal build, in build/
#   scripts/test.sh --sanitize   built with AddressSanitizer and UBSan, in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

dir=build
opts=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  opts=(-DVESK_SANITIZE=address,undefined -DVESK_BENCH=OFF)
  # Qt and fontconfig keep caches for the life of the process; leaks are not checked.
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi

VESK_BUILD_TYPE=Debug scripts/build.sh "$dir" "${opts[@]}"
cd "$dir"
ctest --output-on-failure -j"$(nproc)"
