# The Windows programs' resources (icon, version information, manifest) and
# the check after each link that they need no DLL beyond Windows' own.
# Included from src/app/CMakeLists.txt, where the program targets are made.
set(KESTROVE_ICON_FILE ${CMAKE_BINARY_DIR}/icons/kestrove.ico)
string(REPLACE "." ";" version_parts "${PROJECT_VERSION}")
list(LENGTH version_parts n)
while(n LESS 4)
  list(APPEND version_parts 0)
  math(EXPR n "${n} + 1")
endwhile()
list(JOIN version_parts "," KESTROVE_VERSION_COMMAS)
list(JOIN version_parts "." KESTROVE_VERSION4)

set(KESTROVE_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/kestrove.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrove.manifest ${KESTROVE_MANIFEST_FILE} @ONLY)
# Both programs carry the version information; the headless one is a
# developer's tool, and says so.
foreach(exe kestrove kestrove-headless)
  set(RC_NAME ${exe})
  if(exe STREQUAL kestrove)
    set(RC_DESCRIPTION "Kestrove - an arcade game of gems and tunnels")
  else()
    set(RC_DESCRIPTION "Kestrove headless runner - the game without a window, for tests and pictures")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/kestrove.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${exe}.rc @ONLY)
  target_sources(${exe} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${exe}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${exe}.rc PROPERTIES
    OBJECT_DEPENDS "${KESTROVE_ICON_FILE};${KESTROVE_MANIFEST_FILE}")
  add_dependencies(${exe} icons)
endforeach()

# Every link ends with the import check: a DLL that Windows does not ship
# would stop the program from starting on a user's PC.
foreach(exe kestrove kestrove-headless)
  add_custom_command(TARGET ${exe} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DEXE=$<TARGET_FILE:${exe}>
            -P ${CMAKE_SOURCE_DIR}/cmake/check-imports.cmake
    VERBATIM)
endforeach()

