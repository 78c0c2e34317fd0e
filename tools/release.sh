#!/usr/bin/env bash
# Builds everything, benchmarks included, in Release with warnings as errors
# and runs every test. Any warning, build error or failing test makes it exit
# non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumora-ccache}"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_WERROR=ON -DLUMORA_TESTS=ON -DLUMORA_BENCH=ON
cmake --build build/release
ctest --test-dir build/release --output-on-failure --no-tests=error -j "$(nproc)" "$@"
