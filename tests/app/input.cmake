# Gamepad tracker and preference files. Included from this folder's CMakeLists.txt.
kestrove_test(app_pad_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pad_test.cpp ${CMAKE_CURRENT_LIST_DIR}/../../src/app/pad.cpp)
kestrove_test(app_prefs_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/prefs_test.cpp ${CMAKE_CURRENT_LIST_DIR}/../../src/app/prefs.cpp
  LIBS files)

# Pads and toggles through the whole program: an SDL virtual pad into the
# board's ports, and the headless program with this build's ROM set.
kestrove_test(app_input_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/input_e2e_test.cpp
  LIBS app platform_sdl files rgba ZLIB::ZLIB)
add_dependencies(app_input_e2e_test kestrove-headless romset)
target_compile_definitions(app_input_e2e_test PRIVATE
  KESTROVE_HEADLESS="$<TARGET_FILE:kestrove-headless>"
  KESTROVE_ROMSET="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/kestrove.zip")
