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

# lumora_test(<name> SOURCES <files...> [LIBS <targets...>] [SHARDS <n>] [PER_CASE])
#   A GoogleTest executable registered with CTest as one test that runs all
#   its cases in one process (starting a sanitizer runtime, GL and the bundle
#   once per program instead of once per case), labelled <name> so that a run
#   can pick whole executables (`ctest -L '^np_sound_tests$'`). Each case
#   starts with an empty user folder (see tests/support/TestMain.cpp), the
#   build's bundle, the null audio driver and SDL's offscreen video driver.
#   SHARDS <n> splits a long program into n tests <name>.shard<i> (GoogleTest
#   sharding: every case runs in exactly one of them), so that a parallel
#   CTest run is not left waiting for one long program at its end.
#   PER_CASE registers each case as a test of its own, in a process of its
#   own, so that a parallel run spreads a program of a few long cases; the
#   program also runs whole once, as <name>.whole (every program passes
#   whole: a case must not lean on the cases before it).
function(lumora_test name)
  cmake_parse_arguments(ARG "PER_CASE" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} lumora_test_support GTest::gmock GTest::gtest_main)
  # A Release program's own sources (its cases, fixtures and doubles) are
  # compiled without optimisation: they are most of a Release build's compile
  # time (a quarter less at -O0 than at -O1) and gain nothing from it. The
  # libraries they link stay at the release level, so the cases still
  # exercise the optimised code that ships.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O0>)
  # Clang takes the shared header whatever further macros a program defines
  # (SDL's _REENTRANT, for one); GCC wants the very same ones, so its builds
  # (Release, unity) compile the headers in each program.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${name} REUSE_FROM lumora_test_support)
  endif()
  add_dependencies(${name} lumora_bundle)
  if(ARG_PER_CASE)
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
    add_test(NAME ${name}.whole COMMAND ${name} --gtest_color=no
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.whole PROPERTIES
      TIMEOUT 1500
      LABELS ${name}
      ENVIRONMENT "${LUMORA_TEST_ENV}")
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(shard RANGE ${last})
    if(ARG_SHARDS EQUAL 1)
      set(test ${name})
      set(env "${LUMORA_TEST_ENV}")
    else()
      set(test ${name}.shard${shard})
      set(env "${LUMORA_TEST_ENV};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endif()
    # A whole program in a sanitizer build on a loaded machine: a case that
    # hangs still ends the test, with the case's name as the last
    # "[ RUN      ]" line of its output.
    add_test(NAME ${test} COMMAND ${name} --gtest_color=no
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${test} PROPERTIES
      TIMEOUT 1500
      LABELS ${name}
      ENVIRONMENT "${env}")
  endforeach()
endfunction()

# lumora_bench(<name> SOURCES <files...> [LIBS <targets...>])
function(lumora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()
