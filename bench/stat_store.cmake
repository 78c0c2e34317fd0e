lumora_bench(bench_stat_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/stat_store.cpp LIBS stat_store)
