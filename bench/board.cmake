lumora_bench(bench_board SOURCES ${CMAKE_CURRENT_LIST_DIR}/board.cpp LIBS game_pairlink)
