#!/usr/bin/env bash
# Makes a 20 s 1080p H.264 clip (once) and runs the player benchmark on it under a
# virtual display.  bench/player/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
clip=$build/bench-media/h264-1080p-20s.mkv
mkdir -p "$(dirname "$clip")"
if [ ! -s "$clip" ]; then
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=20" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=20" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$clip"
fi
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$(mktemp -d)
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bin/bench_player" "$clip" --runs "${RUNS:-3}"
