#!/usr/bin/env bash
# Times the CI run the way its limit applies: a fresh clone of one commit, an
# empty compiler cache and the whole run held to a few cores. Prints each
# step's wall time, the total and the CPU time the run used.
#
#   bash tools/ci-timing.sh [--cores N | --cpus LIST] [--step STEP]... [--keep] [COMMIT]
#
#   COMMIT        what to clone and run (default HEAD of this checkout)
#   --cores N     hold the run to the first N cores, 0..N-1 (default 2)
#   --cpus LIST   hold the run to these cores (a taskset list such as 0,1)
#   --step STEP   run only this step of .ci/run, a script and its options
#                 (repeatable, in the order given) instead of the whole run,
#                 to time one part alone
#   --keep        keep the clone, its build folders and the cache afterwards
#
# Builds use as many jobs as the run has cores (CMAKE_BUILD_PARALLEL_LEVEL)
# and the steps' ctest runs take theirs from nproc (test_jobs in
# tools/builds.sh), which counts only the cores the run is held to. The full
# log is kept in the clone's folder and its path printed; exits with
# .ci/run's status.
set -euo pipefail

# All of it in one function: bash reads a function whole before running it,
# so editing this file while a run goes on cannot disturb that run.
main() {
  cd "$(dirname "$0")/.."

  cores=2
  cpus=""
  keep=0
  commit=HEAD
  steps=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --cores) cores=${2:?--cores needs a number}; shift 2 ;;
      --cpus) cpus=${2:?--cpus needs a core list}; shift 2 ;;
      --step) steps+=("${2:?--step needs a script}"); shift 2 ;;
      --keep) keep=1; shift ;;
      -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
      -*) echo "$0: unknown option $1" >&2; exit 2 ;;
      *) commit=$1; shift ;;
    esac
  done
  [[ "$cores" =~ ^[1-9][0-9]*$ ]] || { echo "$0: --cores must be a whole number above 0" >&2; exit 2; }
  [ -n "$cpus" ] || cpus="0-$((cores - 1))"
  command -v taskset >/dev/null || { echo "$0: taskset is missing (package util-linux)" >&2; exit 2; }
  sha=$(git rev-parse --verify "$commit^{commit}") || { echo "$0: no commit '$commit'" >&2; exit 2; }

  root=$(mktemp -d "${TMPDIR:-/tmp}/ci-timing.XXXXXX")
  cleanup() {
    if [ "$keep" = 1 ]; then
      echo "kept: $root"
    else
      rm -rf "$root"
    fi
  }
  trap cleanup EXIT

  # A clone, not a worktree: the run sees only what the commit holds.
  git clone --quiet --no-checkout "$PWD" "$root/src"
  git -C "$root/src" fetch --quiet "$PWD" "$sha" 2>/dev/null || true
  git -C "$root/src" -c advice.detachedHead=false checkout --quiet --detach "$sha"
  mkdir -p "$root/ccache"

  # The run: .ci/run, or the chosen steps run the way .ci/run runs them.
  runner=.ci/run
  if [ ${#steps[@]} -gt 0 ]; then
    for step in "${steps[@]}"; do
      read -ra words <<<"$step"
      [ -f "$root/src/${words[0]}" ] || { echo "$0: no step ${words[0]} in $sha" >&2; exit 2; }
    done
    runner="$root/steps"
    {
      echo 'failed=0'
      for step in "${steps[@]}"; do
        # A step is a script and its options, as in .ci/run.
        read -ra words <<<"$step"
        case ${words[0]} in
          *.py) run="python3 $(printf '%q ' "${words[@]}")" ;;
          *) run="bash $(printf '%q ' "${words[@]}")" ;;
        esac
        printf 'echo "==== step: %s"; start=$SECONDS\n' "$step"
        printf 'if %s; then echo "==== step: %s passed ($((SECONDS - start)) s)"; ' "$run" "$step"
        printf 'else echo "==== step: %s FAILED ($((SECONDS - start)) s)"; failed=1; fi\n' "$step"
      done
      echo '[ "$failed" = 0 ] && echo "==== CI passed" || { echo "==== CI failed"; exit 1; }'
    } >"$runner"
  fi

  ncpu=$(taskset -c "$cpus" nproc)
  log="$root/ci.log"
  echo "timing $(git -C "$root/src" log -1 --format='%h %s' "$sha")"
  echo "cores: $cpus ($ncpu), empty ccache: $root/ccache, log: $log"

  # Busy time of the chosen cores from /proc/stat, in clock ticks: compared
  # with the run's own CPU time it shows whether anything else ran there.
  busy_ticks() {
    local list
    list=$(taskset -c "$cpus" sh -c 'grep Cpus_allowed_list /proc/self/status' | cut -f2)
    awk -v list="$list" '
      BEGIN { n = split(list, parts, ",")
              for (i = 1; i <= n; i++) { m = split(parts[i], r, "-"); hi = (m == 2) ? r[2] : r[1]
                                         for (c = r[1]; c <= hi; c++) want["cpu" c] = 1 } }
      ($1 in want) { total += $2 + $3 + $4 + $7 + $8 }
      END { print total }' /proc/stat
  }

  # Keeps every process of the run on the chosen cores: a process moved
  # elsewhere from outside (a `taskset -p` meant for another build) is moved
  # back and the move is noted in the log.
  guard_affinity() {
    local top=$1 want others
    want=$(taskset -c "$cpus" sh -c 'grep Cpus_allowed_list /proc/self/status' | cut -f2)
    # The guard itself stays off the measured cores when there are others.
    others=$(awk -v want="$want" -v all="$(nproc --all)" '
      BEGIN { n = split(want, parts, ",")
              for (i = 1; i <= n; i++) { m = split(parts[i], r, "-"); hi = (m == 2) ? r[2] : r[1]
                                         for (c = r[1]; c <= hi; c++) used[c] = 1 }
              for (c = 0; c < all; c++) if (!(c in used)) list = list (list == "" ? "" : ",") c
              print list }')
    [ -z "$others" ] || taskset -p -c "$others" "$BASHPID" >/dev/null 2>&1 || true
    while kill -0 "$top" 2>/dev/null; do
      for pid in $(ps -e -o pid=,ppid= | awk -v top="$top" '
          { parent[$1] = $2 }
          END { for (p in parent) { q = p; while (q in parent && q != top && q > 1) q = parent[q]
                                    if (q == top && p != top) print p } }'); do
        # Every thread: a library may move its own worker threads.
        have=$(awk -v want="$want" '/^Cpus_allowed_list/ && $2 != want { print $2; exit }' \
          /proc/"$pid"/task/*/status 2>/dev/null) || continue
        if [ -n "$have" ]; then
          taskset -a -p -c "$cpus" "$pid" >/dev/null 2>&1 &&
            echo "affinity: moved $pid ($( { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | cut -c1-60)) from $have back to $want" >>"$root/affinity.log"
        fi
      done
      sleep 2
    done
  }

  # The compiler cache starts empty and stays private to this run; every other
  # setting that could reach a shared cache or another build folder is cleared.
  start=$(date +%s)
  busy_start=$(busy_ticks)
  set +e
  (
    cd "$root/src"
    unset LUMORA_FUZZ_BUILD LUMORA_FUZZ_JOBS CTEST_PARALLEL_LEVEL
    export CCACHE_DIR="$root/ccache" CMAKE_BUILD_PARALLEL_LEVEL="$ncpu"
    TIMEFORMAT='cpu: real %R s, user %U s, system %S s'
    time taskset -c "$cpus" bash "$runner"
  ) >"$log" 2>&1 &
  run=$!
  guard_affinity "$run" &
  guard=$!
  wait "$run"
  status=$?
  kill "$guard" 2>/dev/null
  wait "$guard" 2>/dev/null
  set -e
  end=$(date +%s)
  busy_end=$(busy_ticks)
  [ ! -f "$root/affinity.log" ] || cat "$root/affinity.log" >>"$log"

  saved="${TMPDIR:-/tmp}/ci-timing-$(date +%Y%m%d-%H%M%S)-${sha:0:7}.log"
  [ "$keep" = 1 ] || cp "$log" "$saved"
  echo
  grep -E '^==== step: .* (passed|FAILED) \(' "$log" | sed -e 's/^==== step: //' || true
  grep -E '^==== CI (passed|failed)' "$log" || true
  echo "total: $((end - start)) s ($(( (end - start) / 60 )) min $(( (end - start) % 60 )) s) on $ncpu cores"
  grep -E '^cpu: ' "$log" | tail -n 1 || true
  echo "cores $cpus busy: $(( (busy_end - busy_start) / $(getconf CLK_TCK) )) s (the run's CPU time plus whatever else ran there)"
  [ ! -f "$root/affinity.log" ] || echo "affinity: $(wc -l <"$root/affinity.log") processes were moved off the cores from outside and moved back (see the log)"
  [ "$keep" = 1 ] || echo "log: $saved"
  exit $status
}

main "$@"
