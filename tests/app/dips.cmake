# The DIP editor inside the shell. Included from this folder's CMakeLists.txt.
kestrove_test(app_dips_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dips_test.cpp LIBS app)
