#!/usr/bin/env bash
# Builds one libFuzzer harness of fuzz/ (clang, ASan + UBSan) and runs it on
# its corpus for a while.
#
#   bash tools/fuzz.sh --list              the harness names
#   bash tools/fuzz.sh NAME SECONDS [libFuzzer options...]
#
# The run starts from the committed seeds (fuzz/corpus/NAME) and keeps what
# it finds in build/fuzz/corpus/NAME, so later runs go on from there. A crash
# leaves its input in build/fuzz/artifacts/NAME/; keep it under
# fuzz/regressions/NAME/ once the cause is mended, and the replay test
# (FuzzReplay.NAME) runs it from then on. Exits non-zero when the harness
# crashed.
set -euo pipefail
cd "$(dirname "$0")/.."

harnesses() {
  # The names listed in LUMORA_FUZZ_HARNESSES, one a line.
  sed -n '/^set(LUMORA_FUZZ_HARNESSES/,/)/p' fuzz/Harnesses.cmake |
    sed -e 's/set(LUMORA_FUZZ_HARNESSES//' -e 's/)//' | tr -s ' \t' '\n' | sed '/^$/d'
}

usage() {
  echo "usage: $0 --list | NAME SECONDS [libFuzzer options...]" >&2
  exit 2
}

[ $# -ge 1 ] || usage
if [ "$1" = "--list" ]; then
  harnesses
  exit 0
fi
[ $# -ge 2 ] || usage
name=$1
seconds=$2
shift 2
harnesses | grep -qx -- "$name" || { echo "$0: no harness named '$name' (see --list)" >&2; exit 2; }
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "$0: SECONDS must be a whole number" >&2; exit 2; }
bash tools/deps.sh

build=${LUMORA_FUZZ_BUILD:-build/fuzz}
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumora-ccache}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLUMORA_FUZZ=ON -DLUMORA_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "${LUMORA_FUZZ_JOBS:-3}" --target "fuzz_$name"

work="$build/corpus/$name"
artifacts="$build/artifacts/$name"
mkdir -p "$work" "$artifacts"
export LUMORA_BUNDLE="$PWD/bundle"
exec "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$@" "$work" "fuzz/corpus/$name"
