#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal build with GCC
# and warnings as errors, and a build with Clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, which also holds the fuzzers; then runs each fuzzer for a short
# time on its seed corpus (REELVISTA_FUZZ_SECONDS per target, 5 by default; 0 leaves the
# fuzzers out).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# No program file includes from a layer above its own.
"$root/scripts/check-layers.sh"

# The slow unwinder sees through libraries built without frame pointers, which the
# suppressions of load-time allocations need; twelve frames reach them and cost half as much
# as the default thirty.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:fast_unwind_on_malloc=0:malloc_context_size=12}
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
# Clang compiles the sanitized tree in about half GCC's time; line tables are all the reports
# need.
run_suite "$root/build-asan" -DREELVISTA_SANITIZE=ON -DREELVISTA_FUZZ=ON -DREELVISTA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1

fuzz_seconds=${REELVISTA_FUZZ_SECONDS:-5}
if [ "$fuzz_seconds" != 0 ]; then
  echo "== fuzz ${fuzz_seconds}s per target"
  FUZZ_BUILD_DIR="$root/build-asan" "$root/scripts/fuzz.sh" "$fuzz_seconds"
fi
