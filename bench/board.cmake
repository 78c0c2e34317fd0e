# The board support library lives with the tests; a benchmark-only build
# (LUMORA_TESTS=OFF) adds it here.
if(NOT TARGET lumora_board_support)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/support/board ${PROJECT_BINARY_DIR}/tests/support/board)
endif()
lumora_bench(bench_board SOURCES ${CMAKE_CURRENT_LIST_DIR}/board.cpp LIBS game_pairlink lumora_board_support)
