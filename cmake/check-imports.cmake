cmake_minimum_required(VERSION 3.25)
# Fails when a Windows executable imports a DLL that Windows does not ship.
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DEXE=prog.exe -P check-imports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/windows-imports.cmake)

if(NOT OBJDUMP OR NOT EXE)
  message(FATAL_ERROR "usage: cmake -DOBJDUMP=... -DEXE=... -P check-imports.cmake")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()
kestrove_imports("${listing}" all)
if(NOT all)
  # A program always imports something (KERNEL32 at least): no names means
  # the listing was not read.
  message(FATAL_ERROR "${EXE}: no DLL imports found in the objdump listing")
endif()
kestrove_foreign_imports("${listing}" foreign)
if(foreign)
  list(JOIN foreign " " f)
  message(FATAL_ERROR "${EXE} imports ${f}, which Windows does not ship; it would not start on a Windows PC")
endif()
list(JOIN all " " a)
message(STATUS "${EXE}: imports only Windows' own DLLs (${a})")
