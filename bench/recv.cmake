lumora_bench(bench_recv SOURCES ${CMAKE_CURRENT_LIST_DIR}/recv.cpp LIBS np_socket lumora_protocol)
