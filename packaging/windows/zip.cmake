# Packs the release zips (cmake -P): OUT/NAME.zip for players, with a folder
# NAME holding kestrove.exe, kestrove.zip, README.txt, Kestrove's LICENSE.txt
# and licences/, and OUT/NAME-tools.zip with kestrove-headless.exe and the
# same licences; with MAKENSIS given, OUT/NAME-setup.exe, the installer of
# the player's files.
# Every member gets the same time, so the same files make the same zip.
set(wanted SDL2 libzip zlib nlohmann-json mingw-w64-runtime gcc-runtime)
foreach(l ${wanted})
  if(NOT EXISTS ${LICENCES}/${l}.txt)
    message(FATAL_ERROR "${LICENCES}/${l}.txt is missing: the release must carry the licence of everything linked in")
  endif()
endforeach()

function(pack folder zip)
  file(GLOB_RECURSE members RELATIVE ${OUT}/stage ${OUT}/stage/${folder}/*)
  list(SORT members)
  file(REMOVE ${zip})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip "--mtime=2000-01-01 00:00:00Z" ${members}
                  WORKING_DIRECTORY ${OUT}/stage RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot write ${zip}")
  endif()
endfunction()

file(REMOVE_RECURSE ${OUT}/stage)
set(player ${OUT}/stage/${NAME})
set(tools ${OUT}/stage/${NAME}-tools)
foreach(dir ${player} ${tools})
  file(MAKE_DIRECTORY ${dir}/licences)
  foreach(l ${wanted})
    file(COPY_FILE ${LICENCES}/${l}.txt ${dir}/licences/${l}.txt)
  endforeach()
endforeach()
file(COPY_FILE ${EXE} ${player}/kestrove.exe)
file(COPY_FILE ${ROMSET} ${player}/kestrove.zip)
file(COPY_FILE ${README} ${player}/README.txt)
file(COPY_FILE ${LICENSE} ${player}/LICENSE.txt)
file(COPY_FILE ${HEADLESS} ${tools}/kestrove-headless.exe)
file(COPY_FILE ${ROMSET} ${tools}/kestrove.zip)
file(COPY_FILE ${LICENSE} ${tools}/LICENSE.txt)

pack(${NAME} ${OUT}/${NAME}.zip)
pack(${NAME}-tools ${OUT}/${NAME}-tools.zip)

# The installer, from the same files as the player's zip.
if(MAKENSIS)
  file(SIZE ${player}/kestrove.exe exe_size)
  file(SIZE ${player}/kestrove.zip rom_size)
  math(EXPR size_kb "(${exe_size} + ${rom_size}) / 1024 + 64")
  execute_process(COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DVERSION4=${VERSION4} -DSTAGE=${player}
                          -DICON=${ICON} -DSIZE_KB=${size_kb} -DOUTFILE=${OUT}/${NAME}-setup.exe ${INSTALLER}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "makensis could not build ${OUT}/${NAME}-setup.exe")
  endif()
endif()
file(REMOVE_RECURSE ${OUT}/stage)
