lumora_bench(bench_gui SOURCES ${CMAKE_CURRENT_LIST_DIR}/gui.cpp LIBS np_gui np_2dsasset dep::sdl2 dep::gles)
