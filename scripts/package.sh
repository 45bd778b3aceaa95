#!/usr/bin/env bash
# Builds the Debian package of the program into build-package/:
#   scripts/package.sh            -> build-package/reelvista_<version>_<arch>.deb
# Install it with: sudo apt install ./build-package/reelvista_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-package}
"$root/scripts/install-deps.sh"

# The prefix /usr gives the multiarch library folder in which GStreamer finds the plugin.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DREELVISTA_TESTS=OFF -DREELVISTA_BENCH=OFF -DREELVISTA_FUZZ=OFF -DREELVISTA_SANITIZE=OFF \
  >/dev/null
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB -B "$build")

package=$(ls "$build"/reelvista_*.deb)
echo "package: $package"
dpkg-deb -f "$package" Package Version Architecture Depends
