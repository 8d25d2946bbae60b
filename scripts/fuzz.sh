#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/setup.sh
CC=clang CXX=clang++ VESK_BUILD_TYPE=Debug scripts/build.sh build-fuzz -DVESK_FUZZ=ON \
  -DVESK_TESTS=OFF -DVESK_BENCH=OFF
export ASAN_OPTIONS="detect_leaks=0"
status=0
for target in build-fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="build-fuzz/corpus-$name"
  mkdir -p "$corpus"
  if [ -d "fuzz/seeds/$name" ]; then
    cp -n fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null || true
  fi
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$corpus" \
    >"build-fuzz/$name.log" 2>&1; then
    tail -50 "build-fuzz/$name.log"
    status=1
  else
    tail -3 "build-fuzz/$name.log"
  fi
done
exit $status
