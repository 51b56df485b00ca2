# The DIP editor inside the shell. Included from this folder's CMakeLists.txt.
kestrove_test(app_dips_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dip_file_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dip_editor_test.cpp LIBS app)

# The same through the headless program and the ROM set of this build.
kestrove_test(app_dips_e2e_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dips_e2e_test.cpp LIBS app ZLIB::ZLIB)
add_dependencies(app_dips_e2e_test kestrove-headless romset)
target_compile_definitions(app_dips_e2e_test PRIVATE
  KESTROVE_HEADLESS="$<TARGET_FILE:kestrove-headless>"
  KESTROVE_ROMSET="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/kestrove.zip")
