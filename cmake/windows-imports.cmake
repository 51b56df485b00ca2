# The DLLs a Windows program may import: Windows' own, found in System32 on
# every Windows from 7 on. Anything else (zlib1.dll, SDL2.dll, libstdc++-6.dll,
# libwinpthread-1.dll, ...) would have to travel with the program, and the
# release ships none.
set(KESTROVE_WINDOWS_SYSTEM_DLLS
  advapi32 bcrypt cfgmgr32 comctl32 comdlg32 crypt32 d3d9 d3d11 dbghelp dinput8 dwmapi
  dxgi gdi32 hid imm32 kernel32 msvcrt ntdll ole32 oleaut32 opengl32 powrprof setupapi
  shell32 shlwapi user32 userenv uxtheme version winmm ws2_32 xinput1_4)

cmake_policy(PUSH)
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST), also in scripts run with cmake -P

# Sets out to the DLLs named in listing (the output of objdump -p) that are not
# Windows' own, as written in the listing; empty when there are none.
function(kestrove_foreign_imports listing out)
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${listing}")
  set(foreign "")
  foreach(line ${lines})
    string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" lower)
    string(REGEX REPLACE "\\.dll$" "" base "${lower}")
    if(NOT base IN_LIST KESTROVE_WINDOWS_SYSTEM_DLLS OR base STREQUAL lower)
      list(APPEND foreign "${dll}")
    endif()
  endforeach()
  set(${out} "${foreign}" PARENT_SCOPE)
endfunction()

# The DLL names of listing, for messages.
function(kestrove_imports listing out)
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" lines "${listing}")
  list(TRANSFORM lines REPLACE "^DLL Name: " "")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

cmake_policy(POP)
