lumora_bench(bench_main_menu SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_menu.cpp LIBS game_shell game_config dep::sdl2 dep::gles)
