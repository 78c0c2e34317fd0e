# cmake -DLUMORA_SOURCE=... -DCC=... -DCXX=... -P Subproject.cmake
#
# Configures an outer project that adds the tree as a subdirectory, in a
# temporary folder, and checks in the generated build that the game shell
# still compiles the sources and finds the headers of game/Player and
# game/Login, and that the bundle is made in the tree's own build folder.
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(temp_root "$ENV{TMPDIR}")
else()
  set(temp_root /tmp)
endif()
string(RANDOM LENGTH 10 suffix)
set(work "${temp_root}/lumora-subproject-${suffix}")
file(MAKE_DIRECTORY "${work}/outer")
file(WRITE "${work}/outer/CMakeLists.txt"
  "cmake_minimum_required(VERSION 3.25)\n"
  "project(Outer LANGUAGES C CXX)\n"
  "add_subdirectory(\"${LUMORA_SOURCE}\" lumora)\n")

execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${work}/outer" -B "${work}/build" -G Ninja
          -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} -DLUMORA_TESTS=OFF
  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)

set(failures "")
if(NOT configured EQUAL 0)
  string(APPEND failures "the outer project does not configure:\n${output}\n")
else()
  file(READ "${work}/build/build.ninja" ninja)
  foreach(needed
      "${LUMORA_SOURCE}/game/Player/PlayerData.cpp"
      "${LUMORA_SOURCE}/game/Login/LoginUIComp.cpp"
      "-I${LUMORA_SOURCE}/game/Player"
      "-I${LUMORA_SOURCE}/game/Login")
    string(FIND "${ninja}" "${needed}" at)
    if(at EQUAL -1)
      string(APPEND failures "the build does not name ${needed}\n")
    endif()
  endforeach()
  if(NOT EXISTS "${work}/build/lumora/bundle-manifest.txt")
    string(APPEND failures "the bundle manifest is not in the project's own build folder\n")
  endif()
  if(EXISTS "${work}/build/bundle-manifest.txt")
    string(APPEND failures "the bundle manifest was written into the outer project's build folder\n")
  endif()
endif()
file(REMOVE_RECURSE "${work}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
