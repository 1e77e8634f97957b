# What a release installs, and the packages made of it (scripts/package). The version is the
# project's own, from the top-level project() call.
set(CPACK_PACKAGE_NAME zemtal-access-control)
set(CPACK_PACKAGE_VENDOR "Zemtal")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Zemtal Access Control: the gym's panel for its face-recognition doors")
set(CPACK_PACKAGE_CONTACT "Zemtal <soporte@zemtal.com>")
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
set(CPACK_STRIP_FILES ON)
# Values reach CPack as written: the installer's NSIS lines hold quotes.
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/ZemtalWindowsRuntime.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/ZemtalWindowsLicences.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/ZemtalWindowsInstaller.cmake)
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
