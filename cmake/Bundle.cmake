# The game's built bundle: the resource folder the game and the tests read
# at run time (LUMORA_BUNDLE). It holds exactly the forms the game reads:
#  - configuration sources under bundle/Config (".csv", ".xml", ".txt") are
#    read enciphered, so only their ".ocry" forms are made (tools/ocry);
#  - everything else in bundle/ (the engine configuration
#    "VOZodeve.npConfig", Settings/*.json, ...) is read as it is and copied;
#  - the art is rasterised by tools/artgen from its SVG sources into Art/
#    with its sprite catalogue (and the particle textures and icons).
# The readable sources stay in the repository. A file of the build's bundle
# that none of these rules makes (a leftover of an older build) is removed,
# so the folder never holds more than the game reads.
#
# lumora_bundle_rules() is called once every tool target exists; the game
# executable and every test depend on the target lumora_bundle.

set(LUMORA_BUNDLE_DIR ${PROJECT_BINARY_DIR}/bundle)

# lumora_bundle_generator(<name> OUTPUTS <files...> COMMAND <command...> DEPENDS <targets...>)
#   A further build tool that writes generated files into the bundle (sounds,
#   textures); the outputs are every file it writes, all under the bundle.
function(lumora_bundle_generator name)
  cmake_parse_arguments(ARG "" "" "OUTPUTS;COMMAND;DEPENDS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY LUMORA_GENERATORS ${name})
  set_property(GLOBAL PROPERTY LUMORA_GEN_${name}_OUTPUTS ${ARG_OUTPUTS})
  set_property(GLOBAL PROPERTY LUMORA_GEN_${name}_COMMAND ${ARG_COMMAND})
  set_property(GLOBAL PROPERTY LUMORA_GEN_${name}_DEPENDS ${ARG_DEPENDS})
endfunction()

function(lumora_bundle_rules)
  set(source_root ${PROJECT_SOURCE_DIR}/bundle)
  file(GLOB_RECURSE bundle_sources LIST_DIRECTORIES false RELATIVE ${source_root} CONFIGURE_DEPENDS ${source_root}/*)
  list(SORT bundle_sources)

  set(manifest)
  set(copied)
  set(enciphered)
  foreach(relative IN LISTS bundle_sources)
    get_filename_component(folder ${relative} DIRECTORY)
    get_filename_component(extension ${relative} LAST_EXT)
    string(TOLOWER "${extension}" extension)
    if(relative MATCHES "^Config/" AND extension MATCHES "^\\.(csv|xml|txt)$")
      # Base names are unique per folder: the extension becomes ".ocry".
      get_filename_component(base ${relative} NAME_WLE)
      set(out_relative ${folder}/${base}.ocry)
      set(output ${LUMORA_BUNDLE_DIR}/${out_relative})
      add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMORA_BUNDLE_DIR}/${folder}
        COMMAND ocry encode ${source_root}/${relative} ${output}
        DEPENDS ${source_root}/${relative} ocry
        COMMENT "Enciphering ${relative}"
        VERBATIM)
      list(APPEND enciphered ${output})
    else()
      set(out_relative ${relative})
      set(output ${LUMORA_BUNDLE_DIR}/${out_relative})
      add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E copy ${source_root}/${relative} ${output}
        DEPENDS ${source_root}/${relative}
        VERBATIM)
      list(APPEND copied ${output})
    endif()
    list(APPEND manifest ${out_relative})
  endforeach()

  # The art generator's outputs, listed by the generator's own CMakeLists.
  get_property(art_outputs GLOBAL PROPERTY LUMORA_ART_OUTPUTS)
  get_property(art_command GLOBAL PROPERTY LUMORA_ART_COMMAND)
  get_property(art_depends GLOBAL PROPERTY LUMORA_ART_DEPENDS)
  if(art_outputs)
    add_custom_command(OUTPUT ${art_outputs}
      COMMAND ${art_command}
      DEPENDS ${art_depends}
      COMMENT "Drawing the game's art"
      VERBATIM)
    foreach(output IN LISTS art_outputs)
      file(RELATIVE_PATH out_relative ${LUMORA_BUNDLE_DIR} ${output})
      list(APPEND manifest ${out_relative})
    endforeach()
  endif()

  # The further generators (lumora_bundle_generator).
  get_property(generators GLOBAL PROPERTY LUMORA_GENERATORS)
  set(generated_outputs)
  foreach(name IN LISTS generators)
    get_property(outputs GLOBAL PROPERTY LUMORA_GEN_${name}_OUTPUTS)
    get_property(command GLOBAL PROPERTY LUMORA_GEN_${name}_COMMAND)
    get_property(depends GLOBAL PROPERTY LUMORA_GEN_${name}_DEPENDS)
    add_custom_command(OUTPUT ${outputs}
      COMMAND ${command}
      DEPENDS ${depends}
      COMMENT "Generating the bundle's ${name} files"
      VERBATIM)
    list(APPEND generated_outputs ${outputs})
    foreach(output IN LISTS outputs)
      file(RELATIVE_PATH out_relative ${LUMORA_BUNDLE_DIR} ${output})
      list(APPEND manifest ${out_relative})
    endforeach()
  endforeach()

  # The GUI's generated files (tools/guigen), made from the copied window
  # and template sources and the drawn art.
  get_property(gui_outputs GLOBAL PROPERTY LUMORA_GUI_OUTPUTS)
  get_property(gui_command GLOBAL PROPERTY LUMORA_GUI_COMMAND)
  get_property(gui_depends GLOBAL PROPERTY LUMORA_GUI_DEPENDS)
  if(gui_outputs)
    add_custom_command(OUTPUT ${gui_outputs}
      COMMAND ${gui_command}
      DEPENDS ${gui_depends} ${copied} ${art_outputs}
      COMMENT "Writing the GUI's binary files"
      VERBATIM)
    foreach(output IN LISTS gui_outputs)
      file(RELATIVE_PATH out_relative ${LUMORA_BUNDLE_DIR} ${output})
      list(APPEND manifest ${out_relative})
    endforeach()
  endif()

  list(SORT manifest)
  list(JOIN manifest "\n" manifest_text)
  set(manifest_file ${PROJECT_BINARY_DIR}/bundle-manifest.txt)
  file(WRITE ${manifest_file}.new "${manifest_text}\n")
  file(COPY_FILE ${manifest_file}.new ${manifest_file} ONLY_IF_DIFFERENT)

  # Tests that read the configuration depend on this one.
  add_custom_target(lumora_ocry DEPENDS ${enciphered})
  add_custom_target(lumora_bundle ALL
    COMMAND ${CMAKE_COMMAND} -DBUNDLE_DIR=${LUMORA_BUNDLE_DIR} -DMANIFEST=${manifest_file}
            -P ${PROJECT_SOURCE_DIR}/cmake/BundlePrune.cmake
    DEPENDS ${copied} ${art_outputs} ${gui_outputs} ${generated_outputs} ${manifest_file}
    COMMENT "Checking the built bundle"
    VERBATIM)
  add_dependencies(lumora_bundle lumora_ocry)
endfunction()
