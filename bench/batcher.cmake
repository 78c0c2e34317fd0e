lumora_bench(bench_batcher SOURCES ${CMAKE_CURRENT_LIST_DIR}/batcher.cpp LIBS np_2dsprite dep::sdl2 dep::gles)
