# keys.txt and the key table, --help and --version, screenshots and pause. Included from this folder's CMakeLists.txt.
kestrove_test(app_keys_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/keys_test.cpp ${CMAKE_CURRENT_LIST_DIR}/../../src/app/keys.cpp
  LIBS platform files)

# --help and --version of both programs.
kestrove_test(app_usage_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/usage_e2e_test.cpp LIBS files)
add_dependencies(app_usage_e2e_test kestrove kestrove-headless)
target_compile_definitions(app_usage_e2e_test PRIVATE
  KESTROVE_PROGRAM="$<TARGET_FILE:kestrove>"
  KESTROVE_HEADLESS="$<TARGET_FILE:kestrove-headless>"
  KESTROVE_VERSION="${PROJECT_VERSION}")

# Screenshot names.
kestrove_test(app_screenshot_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/screenshot_test.cpp LIBS app)

# Pause, screenshots and moved keys through the headless program.
kestrove_test(app_release_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/release_e2e_test.cpp LIBS files rgba ZLIB::ZLIB)
add_dependencies(app_release_e2e_test kestrove-headless romset)
target_compile_definitions(app_release_e2e_test PRIVATE
  KESTROVE_HEADLESS="$<TARGET_FILE:kestrove-headless>"
  KESTROVE_ROMSET="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/kestrove.zip")
