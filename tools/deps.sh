#!/usr/bin/env bash
# Installs, with apt-get, every Debian package the project needs to build,
# run and test. Installs nothing when all of them are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  libsdl2-dev libx11-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libgbm1
  libopenal-dev libopenal1 libasound2-dev
  libfreetype-dev libpng-dev libjpeg-dev libgif-dev
  libvorbis-dev libogg-dev
  libcurl4-openssl-dev ca-certificates
  libtinyxml-dev libminizip-dev libbox2d-dev liblz4-dev libsqlite3-dev sqlite3
  libssl-dev zlib1g-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core strace iproute2 util-linux
  clang libclang-rt-dev lld
  librsvg2-dev libcairo2-dev fonts-noto-color-emoji
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
