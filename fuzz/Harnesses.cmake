# The harness table, shared by the fuzz build (fuzz/CMakeLists.txt) and the
# replay tests (tests/fuzz): for each NAME, fuzz/NAME.cpp linked with
# LUMORA_FUZZ_NAME_LIBS and any extra LUMORA_FUZZ_NAME_SOURCES and
# LUMORA_FUZZ_NAME_INCLUDES (test helpers the harness shares with the tests). The corpus
# of NAME is fuzz/corpus/NAME, the inputs that once crashed it
# fuzz/regressions/NAME.
set(LUMORA_FUZZ_HARNESSES
  protocol
  values
  ocry
  pairlink
  image
  font
  audio
  accountlogin
  analytics
  crashreport
  filenames
  deploy
  socket
  sprite
  savefile
  statistics
  plist
  chaturl
  openapi
  mivoarchive
  mivourl
  resourceupdate
  localserver)

set(LUMORA_FUZZ_protocol_LIBS lumora_protocol)
set(LUMORA_FUZZ_values_LIBS np_util lumora_platform)
set(LUMORA_FUZZ_ocry_LIBS game_config)
set(LUMORA_FUZZ_pairlink_LIBS game_pairlink)
set(LUMORA_FUZZ_image_LIBS np_render)
set(LUMORA_FUZZ_font_LIBS np_font)
set(LUMORA_FUZZ_audio_LIBS v3o_sound)
set(LUMORA_FUZZ_accountlogin_LIBS fenwick_sdk fenwick_engine fenwick_store fenwick_tlv fenwick_wire fenwick_common)
set(LUMORA_FUZZ_analytics_LIBS ana_wire)
set(LUMORA_FUZZ_crashreport_LIBS ana_crashcapture)
set(LUMORA_FUZZ_filenames_LIBS np_util v3o_platform)
set(LUMORA_FUZZ_deploy_LIBS lumora_platform)
set(LUMORA_FUZZ_socket_LIBS np_socket lumora_protocol)
set(LUMORA_FUZZ_socket_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/fakegameserver/TestPortwayService.cpp)
set(LUMORA_FUZZ_socket_INCLUDES ${PROJECT_SOURCE_DIR}/tests/support/fakegameserver ${PROJECT_SOURCE_DIR}/tests/externals/network)
set(LUMORA_FUZZ_savefile_LIBS game_shell)
set(LUMORA_FUZZ_statistics_LIBS stat_dispatcher)
set(LUMORA_FUZZ_sprite_LIBS np_2dsasset dep::egl dep::gles)
set(LUMORA_FUZZ_sprite_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/gl/HeadlessGL.cpp)
set(LUMORA_FUZZ_sprite_INCLUDES ${PROJECT_SOURCE_DIR}/tests/support/gl ${PROJECT_SOURCE_DIR}/tests/engine/src/NP2DSprite/Asset)
set(LUMORA_FUZZ_plist_LIBS sdk_sharing_chat)
set(LUMORA_FUZZ_chaturl_LIBS sdk_sharing_chat)
set(LUMORA_FUZZ_openapi_LIBS sdk_sharing_messaging)
set(LUMORA_FUZZ_mivoarchive_LIBS sdk_sharing_messaging)
set(LUMORA_FUZZ_mivourl_LIBS sdk_sharing_messaging)
set(LUMORA_FUZZ_resourceupdate_LIBS resource_update)
set(LUMORA_FUZZ_localserver_LIBS lumora_local_server_lib)

# lumora_fuzz_harness(NAME): the object library fuzz_harness_NAME, the
# harness and its extra sources compiled once for both programs a test build
# with LUMORA_FUZZ makes of it (the replay test and the libFuzzer program).
function(lumora_fuzz_harness name)
  if(TARGET fuzz_harness_${name})
    return()
  endif()
  add_library(fuzz_harness_${name} OBJECT
    ${PROJECT_SOURCE_DIR}/fuzz/${name}.cpp ${LUMORA_FUZZ_${name}_SOURCES})
  target_include_directories(fuzz_harness_${name} PRIVATE
    ${PROJECT_SOURCE_DIR}/fuzz/support ${LUMORA_FUZZ_${name}_INCLUDES})
  target_link_libraries(fuzz_harness_${name} PUBLIC ${LUMORA_FUZZ_${name}_LIBS})
endfunction()
