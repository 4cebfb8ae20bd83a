# Runs the probe with no display and no driver asked for: it must fail with status 1 and
# exactly one line on stderr that says why.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER --unset=XDG_RUNTIME_DIR
          ${PROBE}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, want 1; stderr: ${err}")
endif()
string(REGEX MATCHALL "\n" newlines "${err}")
list(LENGTH newlines lines)
if(NOT lines EQUAL 1 OR NOT err MATCHES "^chainballs: cannot open a window: no display")
  message(FATAL_ERROR "want one line naming the missing display, got:\n${err}")
endif()
