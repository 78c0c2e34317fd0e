# The fuzzer's coverage hooks and the sanitizers for the libFuzzer harnesses;
# only the harness executables link libFuzzer's main (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "LUMORA_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()
if(LUMORA_SANITIZE)
  # The test build (ASan and UBSan already) makes the harnesses beside the
  # tests, for the smoke run: only the libraries a harness drives carry the
  # coverage hooks (fuzz/CMakeLists.txt), so the rest of the tree compiles
  # and runs its tests as it would without.
  set(LUMORA_FUZZ_COVERAGE_FUZZED_ONLY ON)
else()
  # A fuzz build of its own (tools/fuzz.sh): every library carries the hooks,
  # so a long run is guided through everything a harness reaches.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
