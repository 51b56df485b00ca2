# Cross-compiling for Windows x86-64 with Debian's mingw-w64 (the posix-thread
# compilers, which std::thread and std::binary_semaphore need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Libraries come from our own static builds of SDL2, libzip and zlib
# (scripts/build-windows.sh) and from the compilers' runtime, never from what
# else the build machine has installed into the mingw sysroot.
if(DEFINED ENV{KESTROVE_WINDOWS_DEPS})
  set(kestrove_windows_deps $ENV{KESTROVE_WINDOWS_DEPS})
else()
  get_filename_component(kestrove_windows_deps ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH ${kestrove_windows_deps} /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib by name, not by search: Debian's libz-mingw-w64-dev puts an import
# library for zlib1.dll (libz.dll.a) into the sysroot, and FindZLIB prefers
# it to a static libz.a; a program linked with it needs zlib1.dll, which
# Windows does not ship. Forced into the cache, so an old cache cannot win,
# in libzip's build and in ours alike.
set(ZLIB_ROOT ${kestrove_windows_deps})
set(ZLIB_USE_STATIC_LIBS ON)
set(ZLIB_INCLUDE_DIR ${kestrove_windows_deps}/include CACHE PATH "zlib's headers: our own build" FORCE)
set(ZLIB_LIBRARY ${kestrove_windows_deps}/lib/libz.a CACHE FILEPATH "zlib: our own static build" FORCE)
set(ZLIB_LIBRARY_RELEASE ${kestrove_windows_deps}/lib/libz.a CACHE FILEPATH "zlib: our own static build" FORCE)

# pkg-config, where a build asks it, sees only our dependencies.
set(ENV{PKG_CONFIG_LIBDIR} ${kestrove_windows_deps}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The C and C++ runtimes and winpthreads linked in, so the programs need no DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
