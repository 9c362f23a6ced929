# The default content (balance tables and catalog): copied into content/ beside the programs
# of a folder, where they look for it first, so a build folder anywhere runs as it is; the
# install rules (packaging/) take the same files.
set(pk_content_files ${PROJECT_SOURCE_DIR}/content/title-data.json
                     ${PROJECT_SOURCE_DIR}/content/catalog.json)

function(pk_content_beside_programs)
  foreach(file ${pk_content_files})
    get_filename_component(name ${file} NAME)
    configure_file(${file} ${CMAKE_CURRENT_BINARY_DIR}/content/${name} COPYONLY)
  endforeach()
endfunction()
