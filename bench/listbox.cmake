lumora_bench(bench_listbox SOURCES ${CMAKE_CURRENT_LIST_DIR}/listbox.cpp LIBS np_gui np_2dsasset dep::sdl2 dep::gles)
