#!/usr/bin/env bash
# Runs every benchmark once with --smoke (a short run that still checks its
# answers) from the Release build of tools/release.sh, building the
# benchmarks there first if needed (nothing else). Exits non-zero when a
# benchmark fails or reports wrong answers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
source tools/builds.sh
build=build/release
configure_release
cmake --build "$build" --target lumora_benchmarks
export LUMORA_BUNDLE="$PWD/$build/bundle" SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" ALSOFT_DRIVERS=null

mapfile -t benchmarks < "$build/bench/benchmarks.txt"
if [ ${#benchmarks[@]} -eq 0 ]; then
  echo "no benchmarks listed in $build/bench/benchmarks.txt" >&2
  exit 1
fi
failed=()
for b in "${benchmarks[@]}"; do
  echo "== $(basename "$b") --smoke"
  if ! "$b" --smoke; then
    failed+=("$(basename "$b")")
  fi
done
# The game program itself against a bare window (Xvfb, software GL).
echo "== game_perf --smoke"
if ! bash bench/game_perf.sh "$build" --smoke; then
  failed+=(game_perf)
fi
echo "benchmark smoke runs: $(( ${#benchmarks[@]} + 1 - ${#failed[@]} )) of $(( ${#benchmarks[@]} + 1 )) passed"
if [ ${#failed[@]} -ne 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
