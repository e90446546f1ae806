# Cross build for 32-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-i686).
# Tests run under Wine through CMAKE_CROSSCOMPILING_EMULATOR.
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(SUITE_MINGW_PREFIX i686-w64-mingw32)

# The POSIX-threads variant has the full C++ thread library; the Win32 one
# is the fallback.
find_program(SUITE_MINGW_CXX NAMES ${SUITE_MINGW_PREFIX}-g++-posix ${SUITE_MINGW_PREFIX}-g++)
find_program(SUITE_MINGW_CC NAMES ${SUITE_MINGW_PREFIX}-gcc-posix ${SUITE_MINGW_PREFIX}-gcc)
if(NOT SUITE_MINGW_CXX)
  message(FATAL_ERROR "${SUITE_MINGW_PREFIX}-g++ not found; run tools/install-windows-deps.sh")
endif()
set(CMAKE_CXX_COMPILER ${SUITE_MINGW_CXX})
if(SUITE_MINGW_CC)
  set(CMAKE_C_COMPILER ${SUITE_MINGW_CC})
endif()
set(CMAKE_RC_COMPILER ${SUITE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SUITE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static run-time libraries: the .exe files need no DLL beyond the system's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Every test binary of the target runs under Wine.
find_program(SUITE_WINE NAMES wine wine32 wine-stable)
if(SUITE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SUITE_WINE})
endif()
