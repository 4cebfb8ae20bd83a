# Runs PROBE with no display (or with ENV_SET, e.g. a GL version too old): it must fail with
# status 1 and exactly one line on stderr matching EXPECT.
if(NOT DEFINED EXPECT)
  set(EXPECT "^chainballs: cannot open a window: no display")
endif()
set(env_set "")
if(DEFINED ENV_SET)
  string(REPLACE "|" ";" env_set "${ENV_SET}")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
          ${env_set} ${PROBE}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, want 1; stderr: ${err}")
endif()
string(REGEX MATCHALL "\n" newlines "${err}")
list(LENGTH newlines lines)
if(NOT lines EQUAL 1 OR NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "want one line matching '${EXPECT}', got:\n${err}")
endif()
