#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan, then runs each on its seed
# corpus for a short time. Exits non-zero when a fuzzer finds a crash or a broken check; the
# input that did it is kept under BUILD_DIR/fuzz-artifacts/TARGET/.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
# Environment: FUZZ_BUILD_DIR (default build-fuzz), FUZZ_JOBS (build jobs, default 2).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
shift || true
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

# A tree that already holds the fuzzers (the test command's sanitized tree) is used as it is.
if ! grep -qs '^REELVISTA_FUZZ:BOOL=ON$' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DREELVISTA_FUZZ=ON -DREELVISTA_SANITIZE=ON -DREELVISTA_TESTS=OFF -DREELVISTA_BENCH=OFF \
    >/dev/null
fi
cmake --build "$build" --target fuzzers --parallel "${FUZZ_JOBS:-2}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$corpus")")
  done
fi

# libFuzzer brings the C++ library in ahead of the shared sanitizer runtime; the runtime
# still intercepts everything, so its check of the load order is off.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}:verify_asan_link_order=0
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
# The fuzzers write files at every input; memory keeps that fast.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

failed=()
for target in "${targets[@]}"; do
  program=$build/bin/fuzz_$target
  seeds=$root/fuzz/corpus/$target
  if [ ! -x "$program" ] || [ ! -d "$seeds" ]; then
    echo "fuzz: no program or seed corpus for $target" >&2
    failed+=("$target")
    continue
  fi
  # New inputs go to the build tree; the seed corpus in the repository stays as it is.
  work=$build/fuzz-corpus/$target
  artifacts=$build/fuzz-artifacts/$target
  mkdir -p "$work" "$artifacts"
  echo "== fuzz $target (${seconds}s)"
  # Inputs on which a library the target calls hangs are kept here instead of ending the run.
  export REELVISTA_FUZZ_HANGS=$build/fuzz-hangs/$target
  if ! "$program" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$seeds" \
      >"$build/fuzz-$target.log" 2>&1; then
    tail -n 60 "$build/fuzz-$target.log" >&2
    failed+=("$target")
  else
    grep -E '^stat::number_of_executed_units|^Done' "$build/fuzz-$target.log" || true
  fi
done

for target in "${targets[@]}"; do
  hangs=$build/fuzz-hangs/$target
  if [ -d "$hangs" ] && [ -n "$(ls -A "$hangs")" ]; then
    echo "fuzz: $target: $(ls "$hangs" | wc -l) input(s) on which a library hangs, kept in $hangs"
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran ${seconds}s without a finding"
