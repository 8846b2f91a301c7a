# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64):
#
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake -DFENTRAVO_BUILD_GUI=OFF
#
# scripts/windows.sh does this, builds GoogleTest with this same file and runs everything under Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FENTRAVO_MINGW x86_64-w64-mingw32)
# The posix thread model: with GCC 12 the win32 model has no std::thread, std::mutex or
# std::condition_variable, which GoogleTest and any later use of <thread> need. Its one cost, the
# winpthread DLL, is gone with the static link below.
set(CMAKE_C_COMPILER ${FENTRAVO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FENTRAVO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${FENTRAVO_MINGW}-windres)

# libstdc++, libgcc and winpthread go into each .exe, so that fentravo-cli.exe runs from a bare
# folder on a machine without MinGW.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Headers and libraries from the MinGW tree only, never the host's /usr/include or /usr/lib.
set(CMAKE_FIND_ROOT_PATH /usr/${FENTRAVO_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Lets ctest run the test programs through Wine when it is installed.
find_program(FENTRAVO_WINE NAMES wine64 wine NAMES_PER_DIR HINTS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(FENTRAVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FENTRAVO_WINE})
endif()
