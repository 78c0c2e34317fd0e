#!/usr/bin/env bash
# Writes the committed seed corpora (fuzz/corpus/NAME) afresh from the test
# fixtures and the bundle, with the test build's fuzz_seed_writer
# (tests/fuzz/SeedWriter.cpp). Run it after changing a format or a harness's
# input layout, then commit fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${LUMORA_SEED_BUILD:-build/fuzz-seeds}
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumora-ccache}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMORA_TESTS=ON >/dev/null
cmake --build "$build" -j "${LUMORA_FUZZ_JOBS:-3}" --target fuzz_seed_writer mivo_archive_seeds

rm -rf fuzz/corpus
# The packed analytics replies are enciphered under the bundle's default key.
LUMORA_BUNDLE="$PWD/bundle" "$build/tests/fuzz/fuzz_seed_writer" fuzz/corpus bundle
"$build/tests/sdk/sharing/messaging/share/mivo_archive_seeds" fuzz/corpus
echo "seeds: $(find fuzz/corpus -type f | wc -l) files, $(du -sh --apparent-size fuzz/corpus | cut -f1)"
