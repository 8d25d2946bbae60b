#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time: first with
# libFuzzer's usual small inputs, then with inputs of up to 4 MB, long from the start,
# grown from large seeds made here. (A sparse-file test in tests/tst_projectfile.cpp
# covers the sizes no fuzzer reaches.)
#   scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
large_seconds=$(( (seconds + 1) / 2 ))
large_len=$(( 4 * 1024 * 1024 ))
scripts/setup.sh
CC=clang CXX=clang++ VESK_BUILD_TYPE=Debug scripts/build.sh build-fuzz -DVESK_FUZZ=ON \
  -DVESK_TESTS=OFF -DVESK_BENCH=OFF
export ASAN_OPTIONS="detect_leaks=0"

# Large seeds: a project file of a million one-byte entries and ones whose counts and
# lengths claim gigabytes; the other targets' seeds repeated up to the size.
make_large_seeds() {
  local name="$1" dir="$2"
  python3 - "$name" "$dir" "$large_len" <<'PY'
import os, struct, sys
name, out, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
def put(file, data):
    with open(os.path.join(out, file), "wb") as f:
        f.write(data[:size])
if name == "fuzz_projectfile":
    entries = b"\x01a" * (size // 2 - 16)
    count = len(entries) // 2
    put("million-entries", b"\x02\0\0\0\xff\xff" + struct.pack("<I", count) + entries + b"\0\0")
    put("count-over-zeros", b"\x02\0\0\0\xff\xff\xff\xff\xff\xff" + b"\0" * (size - 16))
    put("long-entry", b"\x02\0\0\0\x01\0\xff\xff\xff" + struct.pack("<I", size) + b"/" * (size - 16))
else:
    seeds = os.path.join("fuzz", "seeds", name)
    for seed in sorted(os.listdir(seeds)) if os.path.isdir(seeds) else []:
        data = open(os.path.join(seeds, seed), "rb").read()
        if data:
            put("large-" + seed, data * (size // len(data) + 1))
PY
}

status=0
for target in build-fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="build-fuzz/corpus-$name"
  large="build-fuzz/large-$name"
  mkdir -p "$corpus" "$large"
  if [ -d "fuzz/seeds/$name" ]; then
    cp -n fuzz/seeds/"$name"/* "$corpus"/ 2>/dev/null || true
  fi
  make_large_seeds "$name" "$large"
  echo "== $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build-fuzz/$name-" "$corpus" \
    >"build-fuzz/$name.log" 2>&1; then
    tail -50 "build-fuzz/$name.log"
    status=1
  else
    tail -3 "build-fuzz/$name.log"
  fi
  # No single allocation may come near what an input of this size can describe.
  echo "== $name with inputs up to $large_len bytes for ${large_seconds}s"
  if ! "$target" -max_total_time="$large_seconds" -max_len="$large_len" -len_control=0 \
    -timeout=60 -rss_limit_mb=2048 -malloc_limit_mb=512 -artifact_prefix="build-fuzz/$name-" \
    "$large" "$corpus" \
    >"build-fuzz/$name-large.log" 2>&1; then
    tail -50 "build-fuzz/$name-large.log"
    status=1
  else
    tail -3 "build-fuzz/$name-large.log"
  fi
done
exit $status
