#!/usr/bin/env bash
# Builds the whole project in Debug with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test. Any failure, including a
# sanitizer report, makes it exit non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
source tools/builds.sh
configure_test
cmake --build build/test
ctest --test-dir build/test --output-on-failure --no-tests=error -j "$(test_jobs)" "$@"
