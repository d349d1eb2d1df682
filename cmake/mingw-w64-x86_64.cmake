# Cross-builds 64-bit Windows binaries on Debian with MinGW-w64.
# The -posix thread model is required: the -win32 one has no std::mutex.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 \
#         -DZEM_WINDOWS_DEPS=<prefix with the static libpng, libjpeg and googletest>
#
# The Linux juceaide from Debian's JUCE serves the cross build as it is.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEM_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ZEM_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZEM_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries, headers and packages come only from the MinGW root and our own
# prefix of cross-built libraries; programs (juceaide, pkg-config) from the host.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEM_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${ZEM_MINGW_TRIPLE})
if(ZEM_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${ZEM_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link everything statically so the binaries need no MinGW runtime DLLs.
set(ZLIB_USE_STATIC_LIBS ON)
set(ZEM_MINGW_STATIC "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ZEM_MINGW_STATIC}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ZEM_MINGW_STATIC}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ZEM_MINGW_STATIC}")

# JUCE's larger translation units exceed the default COFF section limit.
set(CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj")

# Test discovery and test runs go through Wine.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(ZEM_WINE wine)
    if(ZEM_WINE)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEM_WINE})
    endif()
endif()
