# Cross-compiling for Windows x86-64 with Debian's mingw-w64 (the posix-thread
# compilers, which std::thread and std::binary_semaphore need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Libraries come from the mingw sysroot and from our own builds of SDL2,
# libzip and zlib (scripts/build-windows.sh), never from the build machine.
if(DEFINED ENV{KESTROVE_WINDOWS_DEPS})
  set(kestrove_windows_deps $ENV{KESTROVE_WINDOWS_DEPS})
else()
  get_filename_component(kestrove_windows_deps ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple} ${kestrove_windows_deps})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthreads linked in, so the programs need no DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
