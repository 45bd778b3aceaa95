#!/usr/bin/env bash
# Writes the bad-media corpus into OUTPUT_DIR (which must not exist) from the test fixtures,
# and prints one line per play-list item, in play order: "OUTCOME<TAB>PATH", where OUTCOME is
#   broken   the item exists and must fail ("残废文件")
#   missing  no regular file is there: the missing-file box comes first
#   any      the file may play, in part, or fail
# The file named "deleted-while-queued.mkv" is there when the script ends; the test deletes
# it once the list has started, so it is "missing" by then.
#   tests/app/badmedia/make-bad-media.sh FIXTURES_DIR OUTPUT_DIR
set -euo pipefail
fixtures=${1:?usage: make-bad-media.sh FIXTURES_DIR OUTPUT_DIR}
out=${2:?usage: make-bad-media.sh FIXTURES_DIR OUTPUT_DIR}
for name in second.mkv zero.mkv mkv3.mkv avi2.avi ps1.mpg ts1.ts tone.mp3; do
  [ -s "$fixtures/$name" ] || { echo "make-bad-media: fixture $fixtures/$name missing" >&2; exit 1; }
done
mkdir "$out"
cd "$out"

item() { printf '%s\t%s\n' "$1" "$out/$2"; }

# Bytes from a seeded generator, so that a failing list can be made again.
noise() {  # noise SEED COUNT
  LC_ALL=C awk -v seed="$1" -v count="$2" 'BEGIN {
    srand(seed)
    for (i = 0; i < count; i++) printf "%c", int(rand() * 255) + 1
  }'
}

size() { stat -c %s "$1"; }

# A clip that plays first: the test's reference counts are taken after it.
cp "$fixtures/second.mkv" first.mkv
item any first.mkv

for ext in mkv avi mp4 mpg mp3 ts; do
  : >"zero-bytes.$ext"
  item broken "zero-bytes.$ext"
done

# Cut off at fixed points and at a share of the file; a long enough piece still plays its
# beginning.
cut() {  # cut FIXTURE BYTES NAME OUTCOME
  head -c "$2" "$fixtures/$1" >"$3"
  item "$4" "$3"
}
cut mkv3.mkv 100 truncated-100.mkv broken
cut mkv3.mkv 1000 truncated-1000.mkv any
cut mkv3.mkv 3000 truncated-3000.mkv any
cut mkv3.mkv $(($(size "$fixtures/mkv3.mkv") / 10)) truncated-tenth.mkv any
cut mkv3.mkv $(($(size "$fixtures/mkv3.mkv") / 3)) truncated-third.mkv any
cut avi2.avi 500 truncated-500.avi broken
cut avi2.avi $(($(size "$fixtures/avi2.avi") / 5)) truncated-fifth.avi any
cut ps1.mpg 2048 truncated-2048.mpg any
cut ps1.mpg $(($(size "$fixtures/ps1.mpg") / 4)) truncated-quarter.mpg any
cut ts1.ts 564 truncated-564.ts any
cut ts1.ts $(($(size "$fixtures/ts1.ts") / 4)) truncated-quarter.ts any
cut tone.mp3 400 truncated-400.mp3 any
cut tone.mp3 $(($(size "$fixtures/tone.mp3") / 4)) truncated-quarter.mp3 any

seed=1
for ext in mkv avi mp4 mpg mp3 ts dat vob wmv flv; do
  noise $seed 65536 >"random.$ext"
  item broken "random.$ext"
  seed=$((seed + 1))
done

# Real media under another type's extension: the framework looks at the bytes, not the name.
cp "$fixtures/second.mkv" wrong-extension.avi
cp "$fixtures/second.mkv" wrong-extension.mp3
cp "$fixtures/tone.mp3" wrong-extension.mkv
noise 20 4096 | cat "$fixtures/second.mkv" - >wrong-extension-tail.mpg
for name in wrong-extension.avi wrong-extension.mp3 wrong-extension.mkv wrong-extension-tail.mpg; do
  item any "$name"
done

# A valid head, then noise where the media should be.
garbage_body() {  # garbage_body FIXTURE HEAD_BYTES NAME SEED
  { head -c "$2" "$fixtures/$1"; noise "$4" 65536; } >"$3"
  item any "$3"
}
garbage_body mkv3.mkv 512 garbage-body.mkv 31
garbage_body avi2.avi 4096 garbage-body.avi 32
garbage_body ps1.mpg 64 garbage-body.mpg 33
garbage_body ts1.ts 376 garbage-body.ts 34
garbage_body tone.mp3 417 garbage-body.mp3 35
printf 'RIFF\377\377\377\177AVI LIST\377\377\377\177hdrlavih' >huge-sizes.avi
noise 36 4096 >>huge-sizes.avi
item broken huge-sizes.avi

mkdir x.mkv
item missing x.mkv
noise 40 65536 >unreadable.mkv
chmod 000 unreadable.mkv
# Root reads it all the same and finds noise.
item broken unreadable.mkv
ln -s link-loop.mkv link-loop.mkv
item missing link-loop.mkv
ln -s nowhere.mkv dangling.mkv
item missing dangling.mkv
mkfifo fifo.mkv
item missing fifo.mkv
ln -s /dev/zero device-zero.mpg
item missing device-zero.mpg
cp "$fixtures/zero.mkv" zero-seconds.mkv
item any zero-seconds.mkv
cp "$fixtures/second.mkv" deleted-while-queued.mkv
item missing deleted-while-queued.mkv
mkdir "坏 文件 夹"
noise 41 65536 >"坏 文件 夹/随机 字节 一.mkv"
item broken "坏 文件 夹/随机 字节 一.mkv"
cp "$fixtures/second.mkv" "坏 文件 夹/能 播放 的.mkv"
item any "坏 文件 夹/能 播放 的.mkv"
# The last row is broken too: the list must still end.
noise 43 65536 >last.mkv
item broken last.mkv
