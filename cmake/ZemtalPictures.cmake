# The pictures drawn for this project (assets/images/*.svg), as resources ":/images/<name>.svg".
function(zemtal_add_pictures target)
  file(GLOB pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/images/*.svg)
  qt_add_resources(${target} zemtal_assets PREFIX "/" BASE ${CMAKE_SOURCE_DIR}/assets
    FILES ${pictures})
endfunction()
