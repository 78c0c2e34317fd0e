lumora_bench(bench_particle SOURCES ${CMAKE_CURRENT_LIST_DIR}/particle.cpp LIBS np_particle dep::sdl2 dep::gles)
