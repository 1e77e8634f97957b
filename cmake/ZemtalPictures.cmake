# The pictures drawn for this project (assets/images/*.svg), as resources ":/images/<name>.svg".
# Built without Qt SVG, each is rasterised here to a PNG large enough for every size it is
# drawn at; the PNG keeps the picture's resource name, and Qt's image readers know it by its
# content, style sheets included.
function(zemtal_add_pictures target)
  file(GLOB pictures CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/assets
    ${CMAKE_SOURCE_DIR}/assets/images/*.svg)
  if(ZEMTAL_WITH_QT_SVG)
    list(TRANSFORM pictures PREPEND ${CMAKE_SOURCE_DIR}/assets/)
    qt_add_resources(${target} zemtal_assets PREFIX "/" BASE ${CMAKE_SOURCE_DIR}/assets
      FILES ${pictures})
    return()
  endif()
  find_program(ZEMTAL_RSVG_CONVERT rsvg-convert REQUIRED)
  set(rasters)
  foreach(picture ${pictures})
    get_filename_component(stem ${picture} NAME_WE)
    set(png ${CMAKE_BINARY_DIR}/pictures/${stem}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${ZEMTAL_RSVG_CONVERT} --keep-aspect-ratio --width 512 --height 512
        --output ${png} ${CMAKE_SOURCE_DIR}/assets/${picture}
      DEPENDS ${CMAKE_SOURCE_DIR}/assets/${picture} VERBATIM)
    set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS ${picture})
    list(APPEND rasters ${png})
  endforeach()
  qt_add_resources(${target} zemtal_assets PREFIX "/" FILES ${rasters})
endfunction()
