#!/usr/bin/env bash
# Runs a sanitized test program. LeakSanitizer looks for leaks at the program's end by stopping
# every thread from a tracer of its own; now and then the tracer itself fails (threads of
# GStreamer and Qt still ending) and the run fails with "LeakSanitizer has encountered a fatal
# error" although no test failed and no leak was found. Then the program runs once more, so that
# the leak check it missed is made; any other failure stands.
#   rerun-after-tracer-failure.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] && grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
  ! grep -q "^\[  FAILED  \]" "$log"; then
  echo "== LeakSanitizer's tracer failed at the end of the run; running the program again"
  "$@"
  status=$?
fi
exit "$status"
