# Cross-building for 64-bit Windows with Debian's mingw-w64 compilers (the
# posix thread model, which std::thread needs) and FFmpeg's static libraries
# made by scripts/win-ffmpeg. Programs are linked statically, so that they
# need only Windows' own DLLs, and run under Wine when CMake or CTest run
# them here.
#
# VELMORA_WIN_FFMPEG: the folder scripts/win-ffmpeg printed (its include/,
# lib/ and lib/pkgconfig/); taken from the environment when not given.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMORA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELMORA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW_PREFIX}-windres)

if(NOT VELMORA_WIN_FFMPEG AND DEFINED ENV{VELMORA_WIN_FFMPEG})
  set(VELMORA_WIN_FFMPEG "$ENV{VELMORA_WIN_FFMPEG}")
endif()
# Passed on to the test projects CMake compiles while it configures.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_WIN_FFMPEG)

set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW_PREFIX} ${VELMORA_WIN_FFMPEG})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static libraries only: beside libz.a lies libz.dll.a, which would make the
# program need zlib1.dll. Set again after project() (see that file).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
set(CMAKE_PROJECT_INCLUDE "${CMAKE_CURRENT_LIST_DIR}/mingw-static-libraries.cmake")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# pkg-config reads FFmpeg's .pc files only, never the build machine's.
if(VELMORA_WIN_FFMPEG)
  set(ENV{PKG_CONFIG_LIBDIR} "${VELMORA_WIN_FFMPEG}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()
# FFmpeg is a static library here: what it links goes on each program's
# link line too (see the top-level CMakeLists.txt).
set(VELMORA_STATIC_FFMPEG ON)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# Listing a test program's tests starts Wine, which may take seconds.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_TIMEOUT 120)
