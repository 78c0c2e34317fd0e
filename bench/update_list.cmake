lumora_bench(bench_update_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_list.cpp LIBS v3o_platform)
