# SDL game controllers in the standard layout. Included from this folder's CMakeLists.txt.
kestrove_test(platform_gamepads_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gamepads_test.cpp ${CMAKE_CURRENT_LIST_DIR}/../../src/platform/gamepads.cpp
  LIBS PkgConfig::SDL2)
