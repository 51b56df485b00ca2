# Gamepad tracker and preference files. Included from this folder's CMakeLists.txt.
kestrove_test(app_pad_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pad_test.cpp ${CMAKE_CURRENT_LIST_DIR}/../../src/app/pad.cpp)
kestrove_test(app_prefs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/prefs_test.cpp ${CMAKE_CURRENT_LIST_DIR}/../../src/app/prefs.cpp
  LIBS files)
