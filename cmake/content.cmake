# The default content (balance tables and catalog) into content/ beside the programs of the
# calling folder, where they look for it first, so a build folder anywhere runs as it is.
function(pk_content_beside_programs)
  foreach(file title-data.json catalog.json)
    configure_file(${PROJECT_SOURCE_DIR}/content/${file} ${CMAKE_CURRENT_BINARY_DIR}/content/${file}
                   COPYONLY)
  endforeach()
endfunction()
