# Cases for kestrove_foreign_imports: an objdump -p listing's import lines and
# the DLLs the check must report (none: "").
include(${SOURCE}/cmake/windows-imports.cmake)

set(failures 0)
function(check name listing want)
  kestrove_foreign_imports("${listing}" got)
  if(NOT "${got}" STREQUAL "${want}")
    message(SEND_ERROR "${name}: reported [${got}], want [${want}]")
  endif()
endfunction()

set(nl "\n")
# The program as it should be: Windows' own DLLs, in objdump's mixed case.
check("system DLLs"
  "\tDLL Name: ADVAPI32.dll${nl}\tDLL Name: GDI32.dll${nl}\tDLL Name: IMM32.dll${nl}\tDLL Name: KERNEL32.dll${nl}\tDLL Name: msvcrt.dll${nl}\tDLL Name: ole32.dll${nl}\tDLL Name: OLEAUT32.dll${nl}\tDLL Name: SETUPAPI.dll${nl}\tDLL Name: SHELL32.dll${nl}\tDLL Name: USER32.dll${nl}\tDLL Name: VERSION.dll${nl}\tDLL Name: WINMM.dll${nl}"
  "")
# What the build gave when the machine had libz-mingw-w64-dev installed.
check("zlib import library from the sysroot"
  "\tDLL Name: ADVAPI32.dll${nl}\tDLL Name: KERNEL32.dll${nl}\tDLL Name: msvcrt.dll${nl}\tDLL Name: SHELL32.dll${nl}\tDLL Name: zlib1.dll${nl}"
  "zlib1.dll")
# Runtimes and libraries that a non-static link brings along.
check("shared C++ and thread runtimes"
  "\tDLL Name: KERNEL32.dll${nl}\tDLL Name: libstdc++-6.dll${nl}\tDLL Name: libgcc_s_seh-1.dll${nl}\tDLL Name: libwinpthread-1.dll${nl}"
  "libstdc++-6.dll;libgcc_s_seh-1.dll;libwinpthread-1.dll")
check("shared SDL2 and libzip"
  "\tDLL Name: SDL2.dll${nl}\tDLL Name: USER32.dll${nl}\tDLL Name: libzip.dll${nl}"
  "SDL2.dll;libzip.dll")
# Names only one letter off a system DLL are not that DLL.
check("look-alikes"
  "\tDLL Name: kernel32x.dll${nl}\tDLL Name: user32.drv${nl}\tDLL Name: msvcrt${nl}"
  "kernel32x.dll;user32.drv;msvcrt")
# objdump run on Windows ends its lines with CR LF.
check("CR LF lines"
  "\tDLL Name: KERNEL32.dll\r\n\tDLL Name: zlib1.dll\r\n"
  "zlib1.dll")

kestrove_imports("\tDLL Name: KERNEL32.dll${nl}\tDLL Name: zlib1.dll${nl}" names)
if(NOT "${names}" STREQUAL "KERNEL32.dll;zlib1.dll")
  message(SEND_ERROR "kestrove_imports: [${names}]")
endif()
