lumora_bench(bench_update_apply SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_apply.cpp LIBS resource_update dep::minizip)
