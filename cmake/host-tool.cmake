# kestrove_host_tool(OUT TOOL CACHE_VAR [TARGET...]): sets OUT to what a build
# step runs for TOOL, one of our build-time tools. A native build runs the
# TOOL target it builds. A cross build cannot run what it compiles: it is
# given a TOOL built for this machine in the cache variable CACHE_VAR, and
# leaves TOOL and the TARGETs it needs out of its own build.
function(kestrove_host_tool out tool cachevar)
  set(${cachevar} "" CACHE FILEPATH "A ${tool} that runs on the build machine, used instead of the one built here")
  set(given ${${cachevar}})
  if(given)
    if(NOT EXISTS ${given})
      message(FATAL_ERROR "${cachevar}: ${given} does not exist (scripts/build-windows.sh builds it first)")
    endif()
    foreach(t ${tool} ${ARGN})
      if(TARGET ${t})
        set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endforeach()
    set(${out} ${given} PARENT_SCOPE)
  elseif(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "Cross-compiling: set ${cachevar} to a ${tool} built for this machine")
  else()
    set(${out} ${tool} PARENT_SCOPE)
  endif()
endfunction()
