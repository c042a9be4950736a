#!/usr/bin/env bash
# Installs what Trailview needs to build, run and test on Debian 12, and
# any packages given as arguments (bench/install-deps.sh adds its own).
# Idempotent: does nothing when every package is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  qt6-declarative-dev qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtwebengine
  libavcodec-dev libavutil-dev libswscale-dev libavformat-dev
  libsdl2-dev libturbojpeg0-dev ffmpeg
  xvfb xauth dbus-daemon libgtest-dev nlohmann-json3-dev libjs-leaflet fonts-nanum
  dosfstools mtools clang-14 libclang-rt-14-dev appstream desktop-file-utils
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
