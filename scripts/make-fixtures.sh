#!/usr/bin/env bash
# Generates the small media files the tests play into the given folder. Files that exist
# already are kept, so a second run costs nothing.
set -euo pipefail
out=${1:?usage: make-fixtures.sh OUTPUT_DIR}
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
seconds=4
video=(-f lavfi -i "testsrc=size=160x120:rate=25:duration=$seconds")
tone() { echo -f lavfi -i "sine=frequency=$1:sample_rate=48000:duration=$seconds"; }

make() {  # make NAME COMMAND...: runs the command only when NAME is missing
  local name=$1
  shift
  [ -s "$name" ] && return 0
  "$@"
}

# Matroska with three audio streams, each with a language.
make mkv3.mkv ff "${video[@]}" $(tone 440) $(tone 660) $(tone 880) \
  -map 0 -map 1 -map 2 -map 3 -c:v mpeg4 -c:a aac -ac 2 \
  -metadata:s:a:0 language=chi -metadata:s:a:1 language=eng -metadata:s:a:2 language=jpn \
  mkv3.mkv
# AVI with two audio streams.
make avi2.avi ff "${video[@]}" $(tone 440) $(tone 660) -map 0 -map 1 -map 2 \
  -c:v mjpeg -q:v 8 -c:a pcm_s16le -ac 2 avi2.avi
# MPEG program streams with one and with two audio streams.
make ps1.mpg ff "${video[@]}" $(tone 440) -map 0 -map 1 -c:v mpeg2video -c:a mp2 -ac 2 \
  -f vob ps1.mpg
make ps2.mpg ff "${video[@]}" $(tone 440) $(tone 660) -map 0 -map 1 -map 2 \
  -c:v mpeg2video -c:a mp2 -ac 2 -f vob ps2.mpg
# MPEG transport stream.
make ts1.ts ff "${video[@]}" $(tone 440) -map 0 -map 1 -c:v mpeg2video -c:a mp2 -ac 2 \
  -f mpegts ts1.ts
# Sound only.
make tone.mp3 ff $(tone 440) -c:a libmp3lame -ac 2 tone.mp3
# Files that cannot be played: text with a video extension, nothing at all, a cut-off file.
make notvideo.mkv bash -c 'printf "this is not a movie\n%.0s" {1..200} > notvideo.mkv'
[ -e empty.mkv ] || : > empty.mkv
make truncated.mkv bash -c 'head -c 3000 mkv3.mkv > truncated.mkv'
exit 0
