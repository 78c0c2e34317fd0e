lumora_bench(bench_local_server SOURCES ${CMAKE_CURRENT_LIST_DIR}/local_server.cpp LIBS lumora_local_server_lib)
