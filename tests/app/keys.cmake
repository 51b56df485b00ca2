# keys.txt and the key table. Included from this folder's CMakeLists.txt.
kestrove_test(app_keys_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/keys_test.cpp ${CMAKE_CURRENT_LIST_DIR}/../../src/app/keys.cpp
  LIBS platform files)
