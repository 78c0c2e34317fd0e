# lumora_library(<target> [DEPS <targets...>] [SOURCES <files...>])
#   One library per module folder. Without SOURCES it takes every .cpp/.c of
#   the folder (not of subfolders: those are modules of their own). The folder
#   is a public include directory, so headers are included by bare name and
#   header names are unique across the project.
function(lumora_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# lumora_test(<name> SOURCES <files...> [LIBS <targets...>])
#   A GoogleTest executable whose cases are registered with CTest one by one,
#   each labelled <name> so that a run can pick whole executables
#   (`ctest -L '^np_sound_tests$'`). Every case runs with a throw-away user
#   folder (see tests/support), the build's bundle, the null audio driver and
#   SDL's offscreen video driver.
function(lumora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} lumora_test_support GTest::gmock GTest::gtest_main)
  # Clang takes the shared header whatever further macros a program defines
  # (SDL's _REENTRANT, for one); GCC wants the very same ones, so its builds
  # (Release, unity) compile the headers in each program.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${name} REUSE_FROM lumora_test_support)
  endif()
  add_dependencies(${name} lumora_bundle)
  # Listing a sanitizer build's cases on a loaded machine can take longer
  # than the default five seconds.
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES
      TIMEOUT 300
      LABELS ${name}
      ENVIRONMENT "${LUMORA_TEST_ENV}")
endfunction()

# lumora_bench(<name> SOURCES <files...> [LIBS <targets...>])
function(lumora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
