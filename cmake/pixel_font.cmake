# The pixel font scripts/setup fetches (outside git), with its licence, into fonts/ beside the
# programs of the calling folder, where the game looks for it; without it the game draws its
# text in NanumGothic. The look tests take it too, so they judge the text players see.
function(pk_pixel_font_beside_programs)
  set(dir ${PROJECT_SOURCE_DIR}/.fonts/node_modules/galmuri/dist)
  foreach(file Galmuri11.ttf Galmuri11-Bold.ttf LICENSE.txt)
    if(EXISTS ${dir}/${file})
      configure_file(${dir}/${file} ${CMAKE_CURRENT_BINARY_DIR}/fonts/${file} COPYONLY)
    endif()
  endforeach()
endfunction()
