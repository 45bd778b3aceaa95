#!/usr/bin/env bash
# Plays 500 one-second items through the real program under a virtual display and prints its
# memory, open files and threads at the start and at the end.
#   bench/endurance/run.sh BUILD_DIR [ITEMS]
set -euo pipefail
build=${1:-build}
export XDG_RUNTIME_DIR=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/bench_endurance" --items "${2:-500}"
