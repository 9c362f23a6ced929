# The browser build (configured by scripts/web/build through emcmake): the game alone, with the
# embedded backend over SQLite. Its libraries are the ones scripts/web/build-libs.sh built from
# Debian's source packages, found only in the prefixes it lists (PK_WEB_PREFIXES); the
# header-only ones come from their Debian -dev packages (PK_WEB_HEADERS, a folder of links to
# them, so that no other host header is on the include path).
if(NOT PK_WEB_PREFIXES OR NOT PK_WEB_HEADERS)
  message(FATAL_ERROR "the browser build needs PK_WEB_PREFIXES and PK_WEB_HEADERS: configure it with scripts/web/build")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${PK_WEB_PREFIXES})
set(PK_WEB_FLAGS -fexceptions)
add_compile_options(${PK_WEB_FLAGS})
add_link_options(${PK_WEB_FLAGS})

# A library of the prefixes as an imported target: pk_web_library(TARGET HEADER LIB... [LINKS t...]).
function(pk_web_library target header)
  cmake_parse_arguments(arg "" "" "LINKS" ${ARGN})
  # Found again at every configuration: a new build of the libraries lives in a new folder.
  unset(${target}_INCLUDE CACHE)
  find_path(${target}_INCLUDE ${header} REQUIRED NO_DEFAULT_PATH PATHS ${PK_WEB_PREFIXES}
            PATH_SUFFIXES include include/SDL2 include/freetype2)
  set(files "")
  foreach(name ${arg_UNPARSED_ARGUMENTS})
    unset(${target}_${name} CACHE)
    find_library(${target}_${name} ${name} REQUIRED NO_DEFAULT_PATH PATHS ${PK_WEB_PREFIXES}
                 PATH_SUFFIXES lib)
    list(APPEND files ${${target}_${name}})
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE ${${target}_INCLUDE})
  target_link_libraries(${target} INTERFACE ${files} ${arg_LINKS})
endfunction()

pk_web_library(PkgConfig::SDL2 SDL.h SDL2)
pk_web_library(pk_web_freetype ft2build.h freetype z)
pk_web_library(pk_web_png png.h png16 z)
pk_web_library(PkgConfig::SDL2_TTF SDL_ttf.h SDL2_ttf LINKS pk_web_freetype PkgConfig::SDL2)
pk_web_library(PkgConfig::SDL2_IMAGE SDL_image.h SDL2_image LINKS pk_web_png PkgConfig::SDL2)
pk_web_library(PkgConfig::ICU unicode/uchar.h icui18n icuuc icudata)
pk_web_library(SQLite::SQLite3 sqlite3.h sqlite3)
pk_web_library(OpenSSL::Crypto openssl/evp.h crypto)
unset(fmt_DIR CACHE)
unset(box2d_DIR CACHE)
find_package(fmt REQUIRED)
find_package(box2d REQUIRED)
find_package(Threads REQUIRED)

foreach(target nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE ${PK_WEB_HEADERS})
endforeach()

# The page's program: built to .js beside the page of web/ in the page folder (web/ of the
# build), with the content and the subset fonts preloaded into pixelkeep.data where the game
# looks for them (/content, /fonts beside the program); the page mounts the data folder from
# IndexedDB and then starts main.
function(pk_web_program target)
  set(page ${CMAKE_BINARY_DIR}/web)
  set(files ${CMAKE_BINARY_DIR}/web-files)
  # The files subset-fonts.sh takes the game's characters from: a new one there cuts again.
  set(patterns "")
  foreach(folder game engine backend content apps/pixelkeep)
    foreach(ext cpp h json)
      list(APPEND patterns ${PROJECT_SOURCE_DIR}/${folder}/*.${ext})
    endforeach()
  endforeach()
  file(GLOB_RECURSE texts CONFIGURE_DEPENDS ${patterns})
  file(GLOB content CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
  set(stamp ${files}/fonts.stamp)
  # SDL built on its own (not emscripten's port) needs these of emscripten's library: the
  # audio that starts after the first tap, and its calls back into the program. A file, since
  # a "$" would not survive the link command's quoting.
  set(funcs ${files}/library-funcs.txt)
  file(WRITE ${funcs} "$autoResumeAudioContext\n$dynCall\n")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${files}/fonts
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/web/subset-fonts.sh ${files}/fonts
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${texts} ${PROJECT_SOURCE_DIR}/scripts/web/subset-fonts.sh
    COMMENT "Cutting the fonts down to the characters the game shows"
    VERBATIM)
  add_custom_target(${target}_fonts DEPENDS ${stamp})
  # Where the game looks for them: the pixel font beside the program, NanumGothic where
  # Debian's fonts-nanum puts it.
  if(EXISTS ${PROJECT_SOURCE_DIR}/.fonts/node_modules/galmuri/dist/Galmuri11.ttf)
    set(fonts_at /fonts)
  else()
    set(fonts_at /usr/share/fonts/truetype/nanum)
  endif()
  add_dependencies(${target} ${target}_fonts)
  foreach(file index.html text-input.js)
    configure_file(${PROJECT_SOURCE_DIR}/web/${file} ${page}/${file} COPYONLY)
  endforeach()
  set_target_properties(${target} PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${page}
                        LINK_DEPENDS "${stamp};${content}")
  target_link_options(${target} PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sEXIT_RUNTIME=0
    -sINVOKE_RUN=0
    -sENVIRONMENT=web
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','ccall','cwrap','ENV']"
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${funcs}
    "SHELL:--preload-file ${files}/fonts@${fonts_at}"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content")
endfunction()
