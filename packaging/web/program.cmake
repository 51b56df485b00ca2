# The browser build's page (included from src/app/CMakeLists.txt, where the
# program target is made): ${CMAKE_BINARY_DIR}/site/ gets kestrove.html (our
# own page, not emscripten's) and its scripts (sound-worklet.js the sound's
# AudioWorklet), kestrove.js, kestrove.wasm,
# kestrove.worker.js and kestrove.data (the ROM set, mounted at / where the
# ROM search looks).
set(site ${CMAKE_BINARY_DIR}/site)
set(romset ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/kestrove.zip)

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/audio-link.rsp
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")
target_link_options(kestrove PRIVATE
  # The game program's task, the file writer and the sound's filler are
  # threads (and, now and then, a load's re-run with its board, the quiet
  # restart's board, a submission); the pool holds their workers ready,
  # since the page's own thread may not wait for one to load.
  -sPTHREAD_POOL_SIZE=7
  -sINITIAL_MEMORY=128MB
  -sENVIRONMENT=web,worker
  -sEXIT_RUNTIME=0
  # Preferences, statistics and switches persist in the browser's storage.
  -lidbfs.js
  # The page reads the saved files (FS) and hands keys of its on-screen
  # controls to the program (ccall).
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,ccall
  # The canvas's pixels are capped by the page (page.js).
  --js-library ${CMAKE_CURRENT_LIST_DIR}/canvas-ratio.js
  # SDL's audio resumes the page's sound on the first key or click; its
  # helpers' names begin with a dollar, which no shell line carries safely.
  @${CMAKE_CURRENT_BINARY_DIR}/audio-link.rsp
  --pre-js ${CMAKE_CURRENT_LIST_DIR}/storage.js
  # The sound's AudioWorklet and its context (src/platform/webaudio.cpp).
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/sound.js"
  # kestrove.html?replay=URL plays the recording at URL.
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/watch.js"
  "SHELL:--preload-file ${romset}@/kestrove.zip")
set_target_properties(kestrove PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${site}
  LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/storage.js;${CMAKE_CURRENT_LIST_DIR}/sound.js;${CMAKE_CURRENT_LIST_DIR}/canvas-ratio.js;${CMAKE_CURRENT_LIST_DIR}/watch.js;${romset}")
add_dependencies(kestrove romset icons)

# The page, its scripts and its icon are copied whenever they change, not
# only when the program is linked again. isolate.js is the page's service
# worker, for hosts that send no isolation headers.
set(page_files kestrove.html page.js loader.js touch.js help.js isolate.js sound-worklet.js)
set(page_out ${site}/kestrove-32.png)
set(page_copy)
foreach(f IN LISTS page_files)
  list(APPEND page_out ${site}/${f})
  list(APPEND page_in ${CMAKE_CURRENT_LIST_DIR}/${f})
  list(APPEND page_copy COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/${f} ${site}/${f})
endforeach()
add_custom_command(OUTPUT ${page_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  ${page_copy}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/icons/kestrove-32.png ${site}/kestrove-32.png
  DEPENDS ${page_in} ${CMAKE_BINARY_DIR}/icons/kestrove-32.png
  VERBATIM)
add_custom_target(web-page DEPENDS ${page_out})
add_dependencies(web-page icons)
add_dependencies(kestrove web-page)
