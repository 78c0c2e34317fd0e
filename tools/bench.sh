#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them one after another.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumora-ccache}"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_TESTS=OFF -DLUMORA_BENCH=ON
cmake --build build/bench
export LUMORA_BUNDLE="$PWD/build/bench/bundle" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS=null
mapfile -t benchmarks < build/bench/bench/benchmarks.txt
status=0
for b in "${benchmarks[@]}"; do
  echo "== $(basename "$b")"
  "$b" || status=1
done
# The game program itself against a bare window (Xvfb, software GL).
echo "== game_perf"
bash bench/game_perf.sh build/bench || status=1
exit $status
