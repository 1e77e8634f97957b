# What a release installs, and the packages made of it (scripts/package). The version is the
# project's own, from the top-level project() call.
set(CPACK_PACKAGE_NAME zemtal-access-control)
set(CPACK_PACKAGE_VENDOR "Zemtal")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zemtal Access Control: the gym's panel for its face-recognition doors")
set(CPACK_PACKAGE_CONTACT "Zemtal <soporte@zemtal.com>")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # Program Files\Zemtal Access Control: the program, the DLLs it loads (those of the SDK;
  # Windows has the others) and the Qt plugins it needs: the window, JPEG photos, TLS, styles.
  install(TARGETS zemtal-access-control RUNTIME DESTINATION .)
  set(plugins platforms/qwindows.dll imageformats/qjpeg.dll tls/qschannelbackend.dll
    styles/qwindowsvistastyle.dll)
  foreach(plugin ${plugins})
    get_filename_component(folder ${plugin} DIRECTORY)
    install(FILES ${ZEMTAL_WINDOWS_PREFIX}/plugins/${plugin} DESTINATION ${folder})
  endforeach()
  list(TRANSFORM plugins PREPEND ${ZEMTAL_WINDOWS_PREFIX}/plugins/)
  # CMake looks the DLLs up by their names in lower case, and this file system tells cases
  # apart: it looks in a folder of lower-case links to the SDK's DLLs, and installs what they
  # point at.
  set(lower_case_dlls ${CMAKE_BINARY_DIR}/sdk-dlls-lower-case)
  file(MAKE_DIRECTORY ${lower_case_dlls})
  file(GLOB sdk_dlls ${ZEMTAL_WINDOWS_PREFIX}/bin/*.dll)
  foreach(dll ${sdk_dlls})
    get_filename_component(name ${dll} NAME)
    string(TOLOWER ${name} name)
    file(CREATE_LINK ${dll} ${lower_case_dlls}/${name} SYMBOLIC)
  endforeach()
  install(CODE "
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${ZEMTAL_MINGW_TRIPLE}-objdump)
    file(GET_RUNTIME_DEPENDENCIES
      EXECUTABLES \$<TARGET_FILE:zemtal-access-control> MODULES ${plugins}
      DIRECTORIES ${lower_case_dlls}
      RESOLVED_DEPENDENCIES_VAR links UNRESOLVED_DEPENDENCIES_VAR system_dlls)
    foreach(link \${links})
      file(REAL_PATH \${link} dll)
      file(INSTALL \${dll} DESTINATION \${CMAKE_INSTALL_PREFIX})
    endforeach()
  ")

  set(CPACK_GENERATOR NSIS)
  # A 64-bit installer for a 64-bit program (NSIS makes 32-bit ones unless told).
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  set(CPACK_PACKAGE_FILE_NAME zemtal-access-control-${PROJECT_VERSION}-windows-x64-setup)
  set(CPACK_PACKAGE_INSTALL_DIRECTORY "Zemtal Access Control")
  set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Zemtal Access Control")
  set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
  set(CPACK_NSIS_PACKAGE_NAME "Zemtal Access Control")
  set(CPACK_NSIS_DISPLAY_NAME "Zemtal Access Control")
  set(CPACK_NSIS_MUI_ICON ${ZEMTAL_WINDOWS_ICON})
  set(CPACK_NSIS_MUI_UNIICON ${ZEMTAL_WINDOWS_ICON})
  set(CPACK_NSIS_INSTALLED_ICON_NAME zemtal-access-control.exe)
  set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
  set(CPACK_PACKAGE_EXECUTABLES zemtal-access-control "Zemtal Access Control")
  set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
elseif(UNIX AND NOT APPLE)
  include(GNUInstallDirs)
  install(TARGETS zemtal-access-control RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES assets/linux/zemtal-access-control.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES assets/images/icon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME zemtal-access-control.svg)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  # Libraries come from the binary; what it loads or runs does not show there: Qt's platform
  # plugins (the window) and ping (the devices' state).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, iputils-ping")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
endif()

include(CPack)
