# Sourced by the build scripts: how each CI build folder is configured, in
# one place, so that a script reusing another's folder (tools/bench_smoke.sh
# and tools/play-smoke.sh reuse tools/release.sh's) never configures it
# differently and so never rebuilds it.
#
#   configure_test | configure_release | configure_tsan | configure_fuzz_smoke
#
# Each runs cmake for its folder from the repository root, with any further
# options given. The compiler cache is the shared one unless CCACHE_DIR
# says otherwise.

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumora-ccache}"

# Debug with AddressSanitizer and UndefinedBehaviorSanitizer, every test.
# Clang: it compiles these unoptimised, instrumented sources in about two
# thirds of GCC's time; the Release build keeps GCC's warnings as errors.
# Unity build: each target's sources compiled together take less than half
# the CPU time of compiling them one by one (the headers are read once per
# target), which is what a two-core machine with an empty cache waits for.
configure_test() {
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLUMORA_SANITIZE=ON -DLUMORA_TESTS=ON -DLUMORA_UNITY=ON "$@"
}

# Release with warnings as errors, benchmarks built: unity build.
configure_release() {
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_WERROR=ON \
    -DLUMORA_TESTS=ON -DLUMORA_BENCH=ON -DLUMORA_UNITY=ON "$@"
}

# ThreadSanitizer over the threaded modules' tests: unity build.
configure_tsan() {
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLUMORA_TSAN=ON -DLUMORA_TESTS=ON \
    -DLUMORA_UNITY=ON "$@"
}

# The fuzz harnesses with libFuzzer (clang): optimised enough to run fast,
# line tables only (all a crash stack needs), unity build.
configure_fuzz_smoke() {
  local build=${LUMORA_FUZZ_BUILD:-build/fuzz-smoke}
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DLUMORA_FUZZ=ON -DLUMORA_TESTS=OFF -DLUMORA_UNITY=ON "$@"
}
