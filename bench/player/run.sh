#!/usr/bin/env bash
# Makes a 20 s 1080p and a 10 s 4K 30 fps H.264 clip (once) and runs the player benchmark on
# them under a virtual display.  bench/player/run.sh BUILD_DIR
set -euo pipefail
build=${1:-build}
media=$build/bench-media
mkdir -p "$media"
make_clip() {  # FILE SIZE RATE SECONDS
  [ -s "$1" ] && return
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=$2:rate=$3:duration=$4" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=$4" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$1.part.mkv"
  mv "$1.part.mkv" "$1"
}
make_clip "$media/h264-1080p-20s.mkv" 1920x1080 25 20
make_clip "$media/h264-2160p30-10s.mkv" 3840x2160 30 10
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$(mktemp -d)
# An X server of its own, whose CPU the benchmark reads beside the players'.
number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
export DISPLAY=":$number" REELVISTA_BENCH_DISPLAY_PID=$server
"$build/bin/bench_player" "$media/h264-1080p-20s.mkv" "$media/h264-2160p30-10s.mkv" \
  --runs "${RUNS:-3}"
