#!/usr/bin/env bash
# Installs what is missing, builds Reelvista and starts it. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" -DREELVISTA_TESTS=OFF -DREELVISTA_BENCH=OFF
exec "$root/build/bin/reelvista" "$@"
