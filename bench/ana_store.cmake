lumora_bench(bench_ana_store SOURCES ${CMAKE_CURRENT_LIST_DIR}/ana_store.cpp LIBS ana_store dep::sqlite)
