# The bare window that bench/game_perf.sh measures the game against: a
# helper of that script, not a benchmark of its own, so it stays out of
# benchmarks.txt (LUMORA_BENCH_HELPER).
lumora_bench(bench_bare_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp LIBS lumora_window)
set_target_properties(bench_bare_window PROPERTIES LUMORA_BENCH_HELPER ON)
