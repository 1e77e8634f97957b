# The third-party licences a Windows release carries: the SDK's licence texts (one folder per
# component, made by scripts/windows-toolchain) into licenses\, and LICENCIAS.txt, which names
# them and where their sources are, beside the program; the installer shows it as its licence
# page (ZEMTAL_LICENCES_NOTICE).

# The Debian source packages and the Qt release are those scripts/windows-toolchain pins; the
# MinGW runtime is this machine's, which the SDK copied.
set(toolchain_script ${PROJECT_SOURCE_DIR}/scripts/windows-toolchain)
file(STRINGS ${toolchain_script} qt_version_line REGEX "^qt_version=")
string(REGEX REPLACE "^qt_version=" "" ZEMTAL_QT_VERSION "${qt_version_line}")
file(STRINGS ${toolchain_script} pins REGEX "pool/main/.*\\.debian\\.tar\\.xz")
set(debian_sources)
foreach(pin ${pins})
  string(REGEX MATCH "/([^/ ]+)_([^/ ]+)\\.debian\\.tar\\.xz" source "${pin}")
  list(APPEND debian_sources "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
endforeach()
foreach(runtime_package gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" ${runtime_package}
    OUTPUT_VARIABLE source RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${runtime_package} is not installed: the MinGW runtime the release ships")
  endif()
  list(APPEND debian_sources "${source}")
endforeach()
list(LENGTH debian_sources source_count)
if(NOT ZEMTAL_QT_VERSION OR NOT source_count EQUAL 6)
  message(FATAL_ERROR "LICENCIAS.txt names qtbase, QCoro, libsodium and nlohmann-json from "
    "${toolchain_script}'s pins, and the MinGW runtime: found Qt '${ZEMTAL_QT_VERSION}' and "
    "${debian_sources}")
endif()
list(TRANSFORM debian_sources PREPEND "    ")
list(JOIN debian_sources "\n" ZEMTAL_DEBIAN_SOURCES)

# With a byte order mark: the installer's licence page reads text without one as ANSI.
set(ZEMTAL_LICENCES_NOTICE ${CMAKE_BINARY_DIR}/licences/LICENCIAS.txt)
configure_file(${PROJECT_SOURCE_DIR}/assets/windows/LICENCIAS.txt.in
  ${CMAKE_BINARY_DIR}/licences/notice.txt @ONLY)
file(READ ${CMAKE_BINARY_DIR}/licences/notice.txt notice)
string(ASCII 239 187 191 byte_order_mark)
file(WRITE ${ZEMTAL_LICENCES_NOTICE} "${byte_order_mark}${notice}")
install(FILES ${ZEMTAL_LICENCES_NOTICE} DESTINATION .)

# Checked when installing, not when configuring: only a release needs them.
set(licences ${ZEMTAL_WINDOWS_PREFIX}/licenses)
install(CODE "
  foreach(component qt zlib libpng libjpeg freetype harfbuzz pcre2 double-conversion qcoro
                    libsodium nlohmann-json mingw-runtime)
    file(GLOB texts ${licences}/\${component}/*)
    if(NOT texts)
      message(FATAL_ERROR \"no licence text of \${component} in ${licences}: \"
        \"run scripts/windows-toolchain\")
    endif()
  endforeach()
")
install(DIRECTORY ${licences}/ DESTINATION licenses)
