# Every library the project uses comes from Debian's packages; each one is
# turned into an imported target named dep::<name>.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

function(lumora_pkg name module)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  add_library(dep::${name} ALIAS PkgConfig::${name})
endfunction()

lumora_pkg(sdl2 sdl2)
lumora_pkg(gles glesv2)
lumora_pkg(egl egl)
lumora_pkg(openal openal)
# ALSA, which OpenAL drives: the sound layer quiets its error lines.
lumora_pkg(alsa alsa)
lumora_pkg(freetype freetype2)
lumora_pkg(png libpng16)
lumora_pkg(vorbisfile vorbisfile)
lumora_pkg(curl libcurl)
lumora_pkg(tinyxml tinyxml)
lumora_pkg(minizip minizip)
lumora_pkg(box2d box2d)
lumora_pkg(lz4 liblz4)
lumora_pkg(sqlite sqlite3)
lumora_pkg(crypto libcrypto)
lumora_pkg(zlib zlib)
# Tests read what a window shows on a virtual X display.
lumora_pkg(x11 x11)
# The art generator's rasteriser (build time only).
lumora_pkg(rsvg librsvg-2.0)
lumora_pkg(cairo cairo)

find_package(JPEG REQUIRED)
add_library(dep::jpeg ALIAS JPEG::JPEG)
find_package(GIF REQUIRED)
add_library(dep::gif ALIAS GIF::GIF)
find_package(nlohmann_json 3 REQUIRED)
add_library(dep::json ALIAS nlohmann_json::nlohmann_json)
