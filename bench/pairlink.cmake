lumora_bench(bench_pairlink SOURCES ${CMAKE_CURRENT_LIST_DIR}/pairlink.cpp
  LIBS game_pairlink_visual dep::sdl2 dep::gles)
