# The pixel font scripts/setup fetches (outside git), with its licence, into fonts/ beside the
# programs of the calling folder, where the game looks for it; without it the game draws its
# text in NanumGothic. The look tests take it too, so they judge the text players see, and the
# install rules (packaging/) take the same files.
set(pk_pixel_font_files "")
foreach(file Galmuri11.ttf Galmuri11-Bold.ttf LICENSE.txt)
  set(path ${PROJECT_SOURCE_DIR}/.fonts/node_modules/galmuri/dist/${file})
  if(EXISTS ${path})
    list(APPEND pk_pixel_font_files ${path})
  endif()
endforeach()

function(pk_pixel_font_beside_programs)
  foreach(file ${pk_pixel_font_files})
    get_filename_component(name ${file} NAME)
    configure_file(${file} ${CMAKE_CURRENT_BINARY_DIR}/fonts/${name} COPYONLY)
  endforeach()
endfunction()
