# Sourced by the build scripts: how each CI build folder is configured, in
# one place, so that a script reusing another's folder (tools/bench_smoke.sh
# and tools/play-smoke.sh reuse tools/release.sh's, tools/fuzz-smoke.sh
# reuses tools/test.sh's) never configures it differently and so never
# rebuilds it.
#
#   configure_test | configure_release | configure_tsan
#
# Each runs cmake for its folder from the repository root, with any further
# options given. The compiler cache is the shared one unless CCACHE_DIR
# says otherwise.

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/lumora-ccache}"

# Debug with AddressSanitizer and UndefinedBehaviorSanitizer, every test.
# Clang: it compiles these unoptimised, instrumented sources in about two
# thirds of GCC's time. (GCC still builds the game the README's play command
# starts, tools/play.sh.)
# Unity build: each target's sources compiled together take less than half
# the CPU time of compiling them one by one (the headers are read once per
# target), which is what a two-core machine with an empty cache waits for.
# The libFuzzer harnesses are built here too (LUMORA_FUZZ, fuzz/Options.cmake:
# coverage hooks only in the libraries they drive) for tools/fuzz-smoke.sh.
configure_test() {
  cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLUMORA_SANITIZE=ON -DLUMORA_TESTS=ON -DLUMORA_FUZZ=ON -DLUMORA_UNITY=ON "$@"
}

# A folder configured earlier with another compiler is started afresh:
# CMake would drop its cache and configure again without the options given.
start_afresh_unless_clang() {
  if [ -f "$1/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++$' "$1/CMakeCache.txt"; then
    rm -rf "$1"
  fi
}

# Release with warnings as errors, benchmarks built: unity build. The tests
# of the scripts that build projects of their own (LUMORA_SCRIPT_TESTS: the
# mutation check, the sweep, the project as a subproject) run nothing of
# this build and run once, in the sanitizer build's run (here they took
# about two of the Release tests' nine minutes of test time). Clang, as the
# other builds: its test programs share the precompiled test header
# (GCC would compile it in each program, see cmake/Modules.cmake), which
# with its faster compiles takes about a third off this build on two cores.
configure_release() {
  start_afresh_unless_clang build/release
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMORA_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLUMORA_TESTS=ON -DLUMORA_BENCH=ON -DLUMORA_UNITY=ON -DLUMORA_SCRIPT_TESTS=OFF "$@"
}

# ThreadSanitizer over the threaded modules' tests: unity build. Clang: it
# builds these instrumented Debug sources in a little over half GCC's time
# (203 s against 366 s on two cores, empty cache).
configure_tsan() {
  start_afresh_unless_clang build/tsan
  cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLUMORA_TSAN=ON -DLUMORA_TESTS=ON \
    -DLUMORA_UNITY=ON "$@"
}

# How many test programs the sanitizer and Release runs start at once: one
# more than the cores. The programs wait a good part of their time on their
# fake servers, sockets and timers; on two cores a third program fills that
# time (the sanitizer build's tests took 579 s with three against 644 s with
# two).
test_jobs() {
  echo $(($(nproc) + 1))
}
