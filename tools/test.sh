#!/usr/bin/env bash
# Builds the whole project in Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test. Any failure, including a
# sanitizer report, makes it exit non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumora-ccache}"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=ON -DLUMORA_TESTS=ON
cmake --build build/test
ctest --test-dir build/test --output-on-failure --no-tests=error -j "$(nproc)" "$@"
