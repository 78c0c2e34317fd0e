#!/usr/bin/env bash
# Runs the game headless for a few seconds from the Release build that
# tools/release.sh made: the listener, its managers and the preloading steps
# must reach the splash screen and the game must end cleanly. It plays in a
# user folder of its own so a developer's saves are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumora-ccache}"
build=build/release
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_WERROR=ON -DLUMORA_TESTS=ON -DLUMORA_BENCH=ON
fi
cmake --build "$build" --target lumora
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LUMORA_HOME="$home" LUMORA_BUNDLE="$PWD/$build/bundle" \
  timeout 120 "$build/project/linux/Application/lumora" --headless --frames "${LUMORA_PLAY_FRAMES:-150}"
echo "play smoke: the game ran headless and ended cleanly"
