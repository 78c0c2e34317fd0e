#!/usr/bin/env bash
# Builds everything, benchmarks included, in Release with warnings as errors
# and runs every test. Any warning, build error or failing test makes it exit
# non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
source tools/builds.sh
configure_release
cmake --build build/release
ctest --test-dir build/release --output-on-failure --no-tests=error -j "$(test_jobs)" "$@"
