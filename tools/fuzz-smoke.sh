#!/usr/bin/env bash
# The CI smoke run of the fuzz harnesses: builds every harness of fuzz/ in the
# sanitizer build of tools/test.sh (build/test, where that step has already
# built them) and runs each for a short time on its committed corpus. A smoke
# test, not a search: it shows that each harness builds, runs and does not crash on its
# seeds and their near neighbours. Exits non-zero when any harness crashed
# (its input is kept in build/test/artifacts/NAME/).
#
#   bash tools/fuzz-smoke.sh [SECONDS_EACH]      (default 7)
#
# Sized for CI on two cores: the runs, two at a time, take under two
# minutes; each harness replays its whole corpus first, then mutates it for
# what is left of its seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-7}
jobs=${LUMORA_FUZZ_JOBS:-2}
build=build/test
bash tools/deps.sh

source tools/builds.sh
configure_test >/dev/null
cmake --build "$build" -j "$jobs" --target lumora_fuzzers

export LUMORA_BUNDLE="$PWD/bundle"
names=$(bash tools/fuzz.sh --list)
logs="$build/smoke-logs"
rm -rf "$logs"
mkdir -p "$logs"

run_one() {
  local name=$1
  local work
  work=$(mktemp -d)
  mkdir -p "$build/artifacts/$name"
  # A scratch copy of the corpus: the smoke run must not grow the committed one.
  # The inputs that once broke the harness start the run too.
  local inputs=("fuzz/corpus/$name")
  if [ -d "fuzz/regressions/$name" ]; then
    inputs+=("fuzz/regressions/$name")
  fi
  # One input taking 20 s is a hang, and fails the run like a crash.
  if "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name/" "$work" "${inputs[@]}" >"$logs/$name.log" 2>&1; then
    echo "ok      $name ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$') runs)"
  else
    echo "CRASHED $name (log: $logs/$name.log)"
    tail -n 40 "$logs/$name.log"
    touch "$logs/$name.failed"
  fi
  rm -rf "$work"
}

running=0
for name in $names; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

if ls "$logs"/*.failed >/dev/null 2>&1; then
  echo "fuzz smoke: failures: $(basename -s .failed "$logs"/*.failed | tr '\n' ' ')"
  exit 1
fi
echo "fuzz smoke: every harness ran ${seconds}s without a crash"
