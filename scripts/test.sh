#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build with
# warnings as errors, and a build under AddressSanitizer and UndefinedBehaviorSanitizer; then
# runs each fuzzer for a short time on its seed corpus (REELVISTA_FUZZ_SECONDS per target,
# 5 by default; 0 leaves the fuzzers out).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_suite() {
  local build=$1
  shift
  echo "== build $build"
  # Every option the suite needs is set here: a tree configured by the run command
  # (without tests) is reconfigured, not reused as it is.
  "$root/scripts/build.sh" "$build" -DREELVISTA_WERROR=ON -DREELVISTA_TESTS=ON "$@"
  "$root/scripts/make-fixtures.sh" "$build/fixtures"
  echo "== test $build"
  # Tests that need a real window find the virtual display; the rest run offscreen.
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 300 --no-tests=error
}

run_suite "$root/build"
run_suite "$root/build-asan" -DREELVISTA_SANITIZE=ON -DREELVISTA_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug

fuzz_seconds=${REELVISTA_FUZZ_SECONDS:-5}
if [ "$fuzz_seconds" != 0 ]; then
  echo "== fuzz ${fuzz_seconds}s per target"
  "$root/scripts/fuzz.sh" "$fuzz_seconds"
fi
