# Cross-compiles the Windows program on Linux: 32-bit mingw-w64 with POSIX
# threads (std::thread and friends work), everything linked statically so the
# executable needs only the DLLs that ship with Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(REDIV_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${REDIV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${REDIV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${REDIV_MINGW_PREFIX}-windres)
set(CMAKE_AR ${REDIV_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${REDIV_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${REDIV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# GCC 12 at -O3 warns of overlapping copies inside std::string's operator+
# where there are none (GCC bug 105329); with warnings as errors that stops
# the build.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# The program's JPEG decoder is built from Debian's libjpeg-turbo source with
# this same toolchain, right after project() and before assets/ looks for it.
set(CMAKE_PROJECT_RedivBot_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/libjpeg-win32.cmake)
