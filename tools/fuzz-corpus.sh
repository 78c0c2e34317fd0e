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

# The writers fill a fresh folder; each seed they write replaces the
# committed one of that name. Nothing is deleted: seeds and corpora added by
# hand stay, and a seed no writer makes any more is removed by hand.
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
# The packed analytics replies are enciphered under the bundle's default key.
LUMORA_BUNDLE="$PWD/bundle" "$build/tests/fuzz/fuzz_seed_writer" "$fresh" bundle
"$build/tests/sdk/sharing/messaging/share/mivo_archive_seeds" "$fresh"
mkdir -p fuzz/corpus
for corpus in "$fresh"/*/; do
  name=$(basename "$corpus")
  mkdir -p "fuzz/corpus/$name"
  cp -r "$corpus". "fuzz/corpus/$name/"
done
echo "seeds: $(find fuzz/corpus -type f | wc -l) files, $(du -sh --apparent-size fuzz/corpus | cut -f1)"
