lumora_bench(bench_proto SOURCES ${CMAKE_CURRENT_LIST_DIR}/proto.cpp LIBS lumora_protocol)
