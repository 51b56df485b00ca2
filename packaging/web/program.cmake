# The browser build's page (included from src/app/CMakeLists.txt, where the
# program target is made): ${CMAKE_BINARY_DIR}/site/ gets kestrove.html (our
# own page, not emscripten's), kestrove.js, kestrove.wasm, kestrove.worker.js
# and kestrove.data (the ROM set, mounted at / where the ROM search looks).
set(site ${CMAKE_BINARY_DIR}/site)
set(romset ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/kestrove.zip)

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/audio-link.rsp
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")
target_link_options(kestrove PRIVATE
  # The game program's task and the file writer are threads; the pool holds
  # their workers ready, since the page's own thread may not wait for one to
  # load.
  -sPTHREAD_POOL_SIZE=6
  -sINITIAL_MEMORY=128MB
  -sENVIRONMENT=web,worker
  -sEXIT_RUNTIME=0
  # Preferences, statistics and switches persist in the browser's storage.
  -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,IDBFS
  # SDL's audio resumes the page's sound on the first key or click; its
  # helpers' names begin with a dollar, which no shell line carries safely.
  @${CMAKE_CURRENT_BINARY_DIR}/audio-link.rsp
  --pre-js ${CMAKE_CURRENT_LIST_DIR}/storage.js
  # kestrove.html?replay=URL plays the recording at URL.
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/watch.js"
  "SHELL:--preload-file ${romset}@/kestrove.zip")
set_target_properties(kestrove PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${site}
  LINK_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/storage.js;${CMAKE_CURRENT_LIST_DIR}/watch.js;${romset}")
add_dependencies(kestrove romset icons)

# The page and its icon are copied whenever they change, not only when the
# program is linked again.
add_custom_command(OUTPUT ${site}/kestrove.html ${site}/kestrove-32.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/kestrove.html ${site}/kestrove.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/icons/kestrove-32.png ${site}/kestrove-32.png
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/kestrove.html ${CMAKE_BINARY_DIR}/icons/kestrove-32.png
  VERBATIM)
add_custom_target(web-page DEPENDS ${site}/kestrove.html ${site}/kestrove-32.png)
add_dependencies(web-page icons)
add_dependencies(kestrove web-page)
