lumora_bench(bench_sprite SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite.cpp LIBS np_2dsasset dep::sdl2 dep::gles)
