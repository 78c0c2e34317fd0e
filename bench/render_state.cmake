lumora_bench(bench_render_state SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_state.cpp LIBS np_2dsprite dep::sdl2 dep::gles)
