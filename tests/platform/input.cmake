# SDL game controllers in the standard layout. Included from this folder's CMakeLists.txt.
kestrove_test(platform_gamepads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gamepads_test.cpp ${CMAKE_CURRENT_LIST_DIR}/../../src/platform/gamepads.cpp
  LIBS PkgConfig::SDL2)

# The key names against SDL's own names of the scancodes the runner reads.
kestrove_test(platform_keys_sdl_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/keys_sdl_test.cpp LIBS platform_sdl)
