#!/usr/bin/env bash
# Installs every Debian package Reelvista needs to build, run and test.
# Idempotent: packages already present are left alone, and apt is not touched at all
# when nothing is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config clang-format
  # interface and database
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  # a library kept on a PostgreSQL server: Qt's driver for the program, and the server that the
  # tests and benchmarks start for themselves (its psql reads the benchmarks' reference rows)
  libqt6sql6-psql postgresql
  # Qt's own texts (dialog buttons, the file dialog) in Chinese
  qt6-translations-l10n
  # Qt's Wayland platform: the program on a Wayland session (Debian 12's default desktop)
  qt6-wayland
  # media framework
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-x gstreamer1.0-gl gstreamer1.0-tools
  gstreamer1.0-plugins-base-apps
  # discs and media properties
  libdvdread-dev libdvdnav-dev libbluray-dev libmediainfo-dev
  # karaoke files: MIDI synthesis with a General MIDI SoundFont, zipped MP3+G songs (zlib for
  # the archives the tests write)
  libfluidsynth-dev timgm6mb-soundfont libzip-dev zlib1g-dev
  # search: ICU's normalizers, OpenCC with its dictionaries (traditional to simplified), and the
  # Unihan file the pinyin table is generated from at build time (bzip2 unpacks it)
  libicu-dev libopencc-dev libopencc-data opencc unicode-data bzip2
  # the request page for phones: Qt's HTTP server and WebSockets, the QR code of its address;
  # headless chromium opens the page in the tests, driven over its DevTools protocol
  qt6-httpserver-dev qt6-websockets-dev libqrencode-dev chromium
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev mediainfo playerctl
  # fuzzers: clang with libFuzzer and the sanitizer runtimes, llvm-symbolizer for reports
  clang libclang-rt-14-dev llvm
  # headless interface, fonts, test media
  xvfb xauth xdotool fonts-noto-cjk ffmpeg dvdauthor
  xserver-xorg-video-dummy openbox x11-xserver-utils x11-utils
  # the video under Wayland in the tests and benchmarks: a headless compositor
  weston
  # desktop integration
  desktop-file-utils dbus-x11 dbus-daemon
  # installed layout and Debian package: icon pictures, package dependencies (CPack's
  # shared-library scan needs `file`), metainfo check, the X client that closes the installed
  # program's windows in its test
  librsvg2-bin dpkg-dev file appstream libxcb1-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
