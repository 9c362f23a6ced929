# The layers of the tree. Each rule names a folder and the folders its code may include and
# its libraries may link, besides itself; anything not listed is refused. A wrong include
# fails the build of the library that has it, a wrong link fails the configuration.
# SDL stands for the SDL headers and libraries. The game (game/*) reaches the backend only
# through backend/client and backend/api: the embedded backend (backend/embedded, with the
# service, the store and their databases) is made by the programs (apps/shared) and handed in,
# so the battle's code and tests link no database.
set(pk_layer_rules
  "common:"
  "engine/core:common"
  "engine/physics:engine/core"
  "engine/scene:engine/core"
  "engine/ui:engine/core"
  "engine/audio:engine/core SDL"
  "engine/render:common engine/core engine/scene engine/ui engine/audio SDL"
  "engine/platform:engine/core common"
  "backend/api:common"
  "backend/store:backend/api common"
  "backend/service:backend/api backend/store common"
  "backend/server:backend/api backend/service"
  "backend/client:backend/api engine/core"
  "backend/embedded:backend/api backend/client backend/service backend/store engine/core"
  "game/content:common engine/core engine/scene engine/ui engine/audio"
  "game/shell:common game/content engine/core engine/scene engine/ui engine/audio"
  "game/data:common game/shell game/content backend/client backend/api engine/core engine/scene engine/ui engine/audio engine/platform"
  "game/battle:common game/data game/shell game/content backend/api engine/core engine/physics engine/scene engine/ui engine/audio"
  "game/lobby:common game/data game/shell game/content backend/api engine/core engine/scene engine/ui engine/audio engine/platform"
  "game/login:common game/data game/shell game/content backend/client backend/api engine/core engine/scene engine/ui engine/audio engine/platform"
  "game/scenes:common game/battle game/lobby game/login game/data game/shell game/content backend/client backend/api engine/core engine/physics engine/scene engine/ui engine/audio engine/platform"
  "game/autoplay:common game/battle game/data game/content engine/core engine/scene engine/ui"
  "game/campaign:common game/autoplay game/scenes game/battle game/lobby game/data game/shell game/content backend/client backend/api engine/core engine/scene engine/ui"
)
# Only these libraries may link SDL itself: the drawing and the sound output.
set(pk_sdl_libraries pk_engine_render pk_engine_audio_device)

# Checks every library defined in a folder with a rule; call after all folders are added.
function(pk_check_layers)
  set(folders "")
  foreach(rule ${pk_layer_rules})
    string(REGEX MATCH "^[^:]*" folder "${rule}")
    list(APPEND folders ${folder})
  endforeach()
  foreach(rule ${pk_layer_rules})
    string(REGEX MATCH "^[^:]*" folder "${rule}")
    string(REGEX REPLACE "^[^:]*:" "" allowed "${rule}")
    separate_arguments(allowed)
    set(dir ${PROJECT_SOURCE_DIR}/${folder})
    if(NOT IS_DIRECTORY ${dir} OR folder IN_LIST pk_layers_left_out)
      continue()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    if(NOT targets)
      message(FATAL_ERROR "${folder} has a layer rule but builds no library")
    endif()

    # Links: every library of the project that a target links must be in an allowed folder.
    foreach(target ${targets})
      get_target_property(links ${target} LINK_LIBRARIES)
      get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
      foreach(link ${links} ${interface})
        if(link MATCHES "^PkgConfig::SDL2" AND NOT target IN_LIST pk_sdl_libraries)
          message(FATAL_ERROR "${target} (${folder}) links ${link}: only ${pk_sdl_libraries} may link SDL")
        endif()
        if(NOT link MATCHES "^pk_")
          continue()
        endif()
        if(NOT TARGET ${link})
          continue()  # reported below
        endif()
        get_target_property(link_dir ${link} SOURCE_DIR)
        file(RELATIVE_PATH link_folder ${PROJECT_SOURCE_DIR} ${link_dir})
        if(NOT link_folder STREQUAL folder AND NOT link_folder IN_LIST allowed)
          message(FATAL_ERROR "${target} (${folder}) links ${link} (${link_folder}): ${folder} may use only: ${allowed}")
        endif()
      endforeach()
    endforeach()

    # Includes: checked before the folder's libraries build, again whenever a file changes.
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.cpp)
    string(REPLACE "/" "_" name "${folder}")
    set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.stamp)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} "-DFOLDER=${folder}" "-DALLOWED=${allowed}" "-DFOLDERS=${folders}"
              "-DROOT=${PROJECT_SOURCE_DIR}" "-DSTAMP=${stamp}" -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
      DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake ${PROJECT_SOURCE_DIR}/cmake/layers.cmake
      COMMENT "Checking the includes of ${folder}"
      VERBATIM)
    add_custom_target(pk_layers_${name} DEPENDS ${stamp})
    foreach(target ${targets})
      add_dependencies(${target} pk_layers_${name})
    endforeach()
  endforeach()

  # Everywhere (tests, apps and benchmarks too): a linked library of the project must exist, so
  # a renamed or missing one stops the configuration instead of reaching the linker as a
  # plain name; and a library of the layers outside every rule would escape the checks.
  pk_all_directories(${PROJECT_SOURCE_DIR} dirs)
  foreach(dir ${dirs})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type MATCHES "LIBRARY$" AND folder MATCHES "^(common|engine|backend|game)(/|$)"
         AND NOT folder IN_LIST folders)
        message(FATAL_ERROR "${target} is built in ${folder}, which has no layer rule in cmake/layers.cmake")
      endif()
      if(type STREQUAL "UTILITY")
        continue()
      endif()
      get_target_property(links ${target} LINK_LIBRARIES)
      foreach(link ${links})
        if(link MATCHES "^pk_" AND NOT TARGET ${link})
          message(FATAL_ERROR "${target} (${folder}) links ${link}, which no folder builds")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

function(pk_all_directories dir out)
  set(found ${dir})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    pk_all_directories(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
