# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix thread model: the win32 one
# has no std::thread in GCC 12). Used to build the Windows SDK (scripts/windows-toolchain) and
# the `windows` preset, which finds that SDK in $ZEMTAL_WINDOWS_SDK (default
# /opt/zemtal-windows-sdk).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEMTAL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEMTAL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEMTAL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEMTAL_MINGW_TRIPLE}-windres)

if(DEFINED ENV{ZEMTAL_WINDOWS_SDK})
  set(ZEMTAL_WINDOWS_SDK "$ENV{ZEMTAL_WINDOWS_SDK}")
else()
  set(ZEMTAL_WINDOWS_SDK /opt/zemtal-windows-sdk)
endif()
# The prefix that scripts/windows-toolchain completed last; while it builds, the prefix it
# builds into is passed in as ZEMTAL_WINDOWS_PREFIX.
if(NOT ZEMTAL_WINDOWS_PREFIX)
  set(ZEMTAL_WINDOWS_PREFIX "${ZEMTAL_WINDOWS_SDK}/current")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${ZEMTAL_MINGW_TRIPLE} "${ZEMTAL_WINDOWS_PREFIX}")
set(CMAKE_PREFIX_PATH "${ZEMTAL_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools (moc, rcc, uic) run on this machine: the host's own Qt 6.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# pkg-config looks only at the SDK (libsodium), never at the host's libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${ZEMTAL_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Tests and the tour run under Wine, each in a fresh Wine prefix under the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ${CMAKE_BINARY_DIR})
