#!/usr/bin/env bash
# Authors a small PAL DVD folder: a root menu with two buttons ("play" and "chapter 2"), and
# one 12-second title in three chapters with English AC-3 5.1 audio (440 Hz), French LPCM
# stereo audio (880 Hz) and English and French subtitles.
# With "mp2", the title's only audio is an MPEG-1 Layer II stream instead, which GStreamer's
# DVD source cannot play.
# usage: make-dvd.sh OUTPUT_DIR [mp2]   (the DVD's VIDEO_TS folder is made inside it)
set -euo pipefail
out=${1:?usage: make-dvd.sh OUTPUT_DIR [mp2]}
audio=${2:-ac3+lpcm}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
ff() { ffmpeg -nostdin -hide_banner -loglevel fatal -y "$@"; }

# The menu: two boxes on blue; the button highlights are the same boxes outlined, drawn on
# black that the subpicture keys out.
ff -f lavfi -i "color=c=navy:size=720x576:rate=25:duration=2" \
  -f lavfi -i "anullsrc=r=48000:cl=stereo" \
  -vf "drawbox=x=100:y=200:w=200:h=80:color=white:t=fill,drawbox=x=420:y=200:w=200:h=80:color=gray:t=fill" \
  -t 2 -target pal-dvd -aspect 4:3 -c:a ac3 menu-bg.mpg
for kind in highlight:red select:yellow; do
  ff -f lavfi -i "color=c=black:size=720x576" -frames:v 1 \
    -vf "drawbox=x=96:y=196:w=208:h=88:color=${kind#*:}:t=6,drawbox=x=416:y=196:w=208:h=88:color=${kind#*:}:t=6,format=rgb24" \
    "${kind%%:*}.png"
done
cat > menu.xml <<'XML'
<subpictures><stream><spu start="00:00:00.00" force="yes" transparent="000000"
  highlight="highlight.png" select="select.png" autooutline="infer" outlinewidth="4"
  autoorder="rows"/></stream></subpictures>
XML
spumux -v 0 menu.xml < menu-bg.mpg > menu.mpg 2>/dev/null

# The title.
if [ "$audio" = mp2 ]; then
  ff -f lavfi -i "testsrc=size=352x288:rate=25:duration=12" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=12" \
    -map 0 -map 1 -target pal-dvd -s 352x288 -aspect 4:3 -b:v 1500k \
    -c:a mp2 -ar 48000 -ac 2 -b:a 224k title-bg.mpg
else
  ff -f lavfi -i "testsrc=size=352x288:rate=25:duration=12" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=12" \
    -f lavfi -i "sine=frequency=880:sample_rate=48000:duration=12" \
    -map 0 -map 1 -map 2 -target pal-dvd -s 352x288 -aspect 4:3 -b:v 1500k \
    -c:a:0 ac3 -ac:a:0 6 -c:a:1 pcm_s16be -ac:a:1 2 title-bg.mpg
fi
for lang in en:40:white fr:190:yellow; do
  IFS=: read -r code x colour <<<"$lang"
  ff -f lavfi -i "color=c=black:size=352x288" -frames:v 1 \
    -vf "drawbox=x=$x:y=230:w=120:h=30:color=$colour:t=fill,format=rgb24" "sub-$code.png"
  cat > "sub-$code.xml" <<XML
<subpictures><stream><spu start="00:00:00.50" end="00:00:11.50" image="sub-$code.png"
  transparent="000000"/></stream></subpictures>
XML
done
spumux -v 0 -s 0 sub-en.xml < title-bg.mpg > title-en.mpg 2>/dev/null
spumux -v 0 -s 1 sub-fr.xml < title-en.mpg > title.mpg 2>/dev/null

cat > dvd.xml <<'XML'
<dvdauthor dest="dvd" jumppad="yes">
  <vmgm>
    <fpc>jump titleset 1 menu;</fpc>
  </vmgm>
  <titleset>
    <menus>
      <video format="pal" aspect="4:3"/>
      <pgc entry="root">
        <button name="1">jump title 1;</button>
        <button name="2">jump title 1 chapter 2;</button>
        <vob file="menu.mpg" pause="inf"/>
      </pgc>
    </menus>
    <titles>
      <video format="pal" aspect="4:3"/>
      <audio lang="en"/>
      <audio lang="fr"/>
      <subpicture lang="en"/>
      <subpicture lang="fr"/>
      <pgc>
        <vob file="title.mpg" chapters="0,0:04,0:08"/>
      </pgc>
    </titles>
  </titleset>
</dvdauthor>
XML
VIDEO_FORMAT=PAL dvdauthor -x dvd.xml >/dev/null 2>&1
rm -rf "$out/VIDEO_TS"
mv dvd/VIDEO_TS "$out/VIDEO_TS"
