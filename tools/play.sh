#!/usr/bin/env bash
# Builds the game in Release and starts it. Without a display it runs under
# SDL's offscreen video driver. Extra arguments go to the game (--help lists
# them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumora-ccache}"
cmake -S . -B build/game -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_TESTS=OFF
# The game target depends on every file of its built bundle.
cmake --build build/game --target lumora
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
fi
export LUMORA_BUNDLE="${LUMORA_BUNDLE:-$PWD/build/game/bundle}"
exec build/game/project/linux/Application/lumora "$@"
