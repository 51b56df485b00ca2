# Building for the browser with Debian's emscripten. SDL2, libzip and zlib come
# from our own wasm builds of Debian's sources (scripts/build-web.sh), never
# from emscripten's ports, which download at build time.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(DEFINED ENV{KESTROVE_WEB_DEPS})
  set(kestrove_web_deps $ENV{KESTROVE_WEB_DEPS})
else()
  get_filename_component(kestrove_web_deps ${CMAKE_CURRENT_LIST_DIR}/../build/web-deps ABSOLUTE)
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${kestrove_web_deps})
# emscripten's sysroot has an SDL2 package of its own that means its port:
# ours is named outright so that one is never taken.
set(SDL2_DIR ${kestrove_web_deps}/lib/cmake/SDL2 CACHE PATH "" FORCE)
set(libzip_DIR ${kestrove_web_deps}/lib/cmake/libzip CACHE PATH "" FORCE)
set(ZLIB_ROOT ${kestrove_web_deps})
set(ZLIB_USE_STATIC_LIBS ON)

# CMake's try-run checks run under node; emcmake's default flag for it is one
# the node here refuses.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node --no-experimental-fetch)
