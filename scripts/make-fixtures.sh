#!/usr/bin/env bash
# Generates the small media files the tests play into the given folder. Files that exist
# already are kept, so a second run costs nothing.
set -euo pipefail
out=${1:?usage: make-fixtures.sh OUTPUT_DIR}
scripts=$(cd "$(dirname "$0")" && pwd)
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
# Video without sound.
make noaudio.mkv ff "${video[@]}" -map 0 -c:v mpeg4 noaudio.mkv
# Matroska with eight audio streams, the first, fourth and eighth with a language.
make audio8.mkv ff "${video[@]}" $(for f in 300 350 400 450 500 550 600 650; do tone $f; done) \
  -map 0 $(for i in 1 2 3 4 5 6 7 8; do echo -map $i; done) -c:v mpeg4 -c:a aac -ac 2 \
  -metadata:s:a:0 language=chi -metadata:s:a:3 language=eng -metadata:s:a:7 language=ger \
  audio8.mkv
# Karaoke graphics beside their sound, and graphics whose sound is missing (CD+G packets of
# 24 bytes, all empty).
make karaoke.mp3 ff $(tone 523) -c:a libmp3lame -ac 2 karaoke.mp3
make karaoke.cdg bash -c 'head -c 28800 /dev/zero > karaoke.cdg'
make lonely.cdg bash -c 'head -c 28800 /dev/zero > lonely.cdg'
# The sound of the karaoke songs the tests write (CD+G, lyrics, zipped): eight seconds, 440 Hz
# on the left channel and 880 Hz on the right, as a multiplex song carries the guide vocal on
# one channel.
make karaoke_lr.mp3 ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=8" \
  -f lavfi -i "sine=frequency=880:sample_rate=44100:duration=8" \
  -filter_complex "[0:a][1:a]join=inputs=2:channel_layout=stereo[a]" -map "[a]" \
  -c:a libmp3lame -b:a 128k karaoke_lr.mp3
# A name in Chinese with blanks.
make "卡拉 OK 歌曲 一.mkv" ff "${video[@]}" $(tone 440) -map 0 -map 1 -c:v mpeg4 -c:a aac -ac 2 \
  -metadata:s:a:0 language=chi "卡拉 OK 歌曲 一.mkv"
# VCD-style karaoke: MPEG-1 program stream, one stereo stream with 440 Hz on the left and
# 880 Hz on the right.
make vcd_lr.dat ff "${video[@]}" $(tone 440) $(tone 880) \
  -filter_complex "[1:a][2:a]join=inputs=2:channel_layout=stereo[a]" -map 0:v -map "[a]" \
  -c:v mpeg1video -b:v 1150k -c:a mp2 -b:a 224k -ar 44100 -f vcd vcd_lr.dat
# A DVD folder whose first title set has two AC-3 audio streams.
dvd_title() {
  ff "${video[@]}" $(tone 440) $(tone 660) -map 0 -map 1 -map 2 -target pal-dvd -s 352x288 \
    -c:a ac3 -ac 2 dvd-title.mpg
  rm -rf dvd2audio
  VIDEO_FORMAT=PAL dvdauthor -o dvd2audio -t dvd-title.mpg >/dev/null 2>&1
  VIDEO_FORMAT=PAL dvdauthor -o dvd2audio -T >/dev/null 2>&1
  rm -f dvd-title.mpg
}
make dvd2audio/VIDEO_TS/VIDEO_TS.IFO dvd_title
# A one-second clip (the bad-media list and the endurance benchmark play it) and a clip
# without a single frame.
make second.mkv ff -f lavfi -i "testsrc=size=160x120:rate=25:duration=1" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=1" -map 0 -map 1 \
  -c:v mpeg4 -c:a aac -ac 2 second.mkv
make zero.mkv ff -f lavfi -i "testsrc=size=160x120:rate=25" -t 0 -map 0 -c:v mpeg4 zero.mkv
# A DVD with a menu, chapters, two audio languages and two subtitle languages.
make dvdmenu/VIDEO_TS/VIDEO_TS.IFO "$scripts/make-dvd.sh" dvdmenu
# The same with MPEG-1 Layer II audio, which the DVD source cannot play.
make dvdmp2/VIDEO_TS/VIDEO_TS.IFO "$scripts/make-dvd.sh" dvdmp2 mp2
# A Blu-ray folder: one playlist of two 3-second H.264 clips, the first with 440 Hz, the second
# with 880 Hz, named in upper case as on a pressed disc. make_bdmv (built beside the fixtures;
# MAKE_BDMV overrides) writes the playlist and clip information around the streams.
bdmv() {
  local writer=${MAKE_BDMV:-$PWD/../bin/make_bdmv}
  rm -rf bdmv
  mkdir -p bdmv/BDMV/STREAM
  for i in 0 1; do
    ff -f lavfi -i "testsrc=size=160x120:rate=25:duration=3" \
      -f lavfi -i "sine=frequency=$((440 * (i + 1))):sample_rate=48000:duration=3" -map 0 -map 1 \
      -c:v libx264 -preset ultrafast -g 10 -pix_fmt yuv420p -c:a ac3 -ac 2 \
      -f mpegts -mpegts_m2ts_mode 1 "bdmv/BDMV/STREAM/0000$i.M2TS"
  done
  "$writer" bdmv
}
make bdmv/BDMV/PLAYLIST/00000.MPLS bdmv
# Ten seconds of 1080p H.264 with sound, for the video benchmarks.
make hd1080.mkv ff -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=10" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10" -map 0 -map 1 \
  -c:v libx264 -preset veryfast -crf 28 -pix_fmt yuv420p -c:a aac -ac 2 hd1080.mkv
exit 0
