# Program Files\Zemtal Access Control: the program, the Qt plugins it needs and every DLL they
# import. A DLL that is neither in the SDK (shipped) nor one of Windows' own listed below
# fails the installation into the package, rather than a gym's PC at start.

install(TARGETS zemtal-access-control RUNTIME DESTINATION .)

# The window, JPEG photos, TLS, the native style, and the pictures (SVG), the window's icon
# among them, as images and as icons.
set(plugins platforms/qwindows.dll imageformats/qjpeg.dll tls/qschannelbackend.dll
  styles/qwindowsvistastyle.dll imageformats/qsvg.dll iconengines/qsvgicon.dll)
foreach(plugin ${plugins})
  get_filename_component(folder ${plugin} DIRECTORY)
  install(FILES ${ZEMTAL_WINDOWS_PREFIX}/plugins/${plugin} DESTINATION ${folder})
endforeach()
list(TRANSFORM plugins PREPEND ${ZEMTAL_WINDOWS_PREFIX}/plugins/)

# Windows' own DLLs that the program, Qt and the MinGW runtime import: every Windows 10 and
# later has them. Names in lower case, as the lookup gives them.
set(windows_dlls
  advapi32 authz bcrypt comdlg32 crypt32 d3d11 d3d9 dnsapi dwmapi dwrite dxgi gdi32 imm32
  iphlpapi kernel32 mpr msvcrt netapi32 ole32 oleaut32 secur32 shcore shell32 shlwapi user32
  userenv uxtheme version winhttp winmm ws2_32 wtsapi32
  api-ms-win-core-synch-l1-2-0 api-ms-win-core-winrt-l1-1-0
  api-ms-win-core-winrt-string-l1-1-0)
list(JOIN windows_dlls "|" windows_dlls)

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
    PRE_EXCLUDE_REGEXES \"^(${windows_dlls})\\\\.dll$\"
    RESOLVED_DEPENDENCIES_VAR links UNRESOLVED_DEPENDENCIES_VAR unshipped)
  if(unshipped)
    list(JOIN unshipped \", \" unshipped)
    message(FATAL_ERROR \"imported, but neither in the SDK nor one of Windows' own DLLs \"
      \"(cmake/ZemtalWindowsRuntime.cmake): \${unshipped}\")
  endif()
  foreach(link \${links})
    file(REAL_PATH \${link} dll)
    file(INSTALL \${dll} DESTINATION \${CMAKE_INSTALL_PREFIX})
  endforeach()
")
