#!/usr/bin/env bash
# Installs what is missing, builds Vesk and runs the whole test suite with CTest.
#   scripts/test.sh              the normal build, in build/
#   scripts/test.sh --sanitize   built with AddressSanitizer and UBSan, in build-asan/
#   scripts/test.sh --tsan       the build and output pane tests built with ThreadSanitizer,
#                                in build-tsan/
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

if [ "${1:-}" = "--tsan" ]; then
  # The tests of the code that has a second thread: the build's worker, the compiler
  # processes and the warm compiler, and the output pane they write to; the workers of
  # the search across files.
  tests=(tst_buildengine tst_compile tst_rebuild tst_run tst_outputpane tst_errornavigation
         tst_compilerservice tst_packagedbuild
         tst_javatoolchain tst_warmcompiler tst_packages tst_searchengine tst_searchresults)
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=thread \
    -DVESK_BENCH=OFF
  cmake --build build-tsan -j"$(nproc)" --target "${tests[@]}"
  # Qt is not built with ThreadSanitizer: what its own code does is not looked at.
  export TSAN_OPTIONS="halt_on_error=1:ignore_noninstrumented_modules=1:second_deadlock_stack=1"
  cd build-tsan
  regex="^($(IFS='|'; echo "${tests[*]}"))\$"
  ctest --output-on-failure -j"$(nproc)" -R "$regex"
  exit
fi

VESK_BUILD_TYPE=Debug scripts/build.sh "$dir" "${opts[@]}"
cd "$dir"
ctest --output-on-failure -j"$(nproc)"
