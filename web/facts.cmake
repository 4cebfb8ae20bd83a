# The facts the page shares with the program, read from the program's own headers so each
# has one owner: chainballs_web_facts(<source dir>) sets CHAINBALLS_CLIENT_WIDTH,
# CHAINBALLS_CLIENT_HEIGHT (the client area, platform/window/client_size.h),
# CHAINBALLS_MAX_WEB_SCALE (the largest scale the pictures are drawn at,
# platform/window/web/web_input.h; a page draws at 1 .. that).
function(_chainballs_constant _header _name _out)
  file(STRINGS ${_header} _line REGEX "constexpr int ${_name} = [0-9]+")
  if(NOT _line MATCHES "${_name} = ([0-9]+)")
    message(FATAL_ERROR "${_name} is not defined as a number in ${_header}")
  endif()
  set(${_out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

function(chainballs_web_facts _source_dir)
  set(_window ${_source_dir}/src/platform/window)
  _chainballs_constant(${_window}/client_size.h kClientWidth _w)
  _chainballs_constant(${_window}/client_size.h kClientHeight _h)
  _chainballs_constant(${_window}/web/web_input.h kMaxWebScale _s)
  set(CHAINBALLS_CLIENT_WIDTH ${_w} PARENT_SCOPE)
  set(CHAINBALLS_CLIENT_HEIGHT ${_h} PARENT_SCOPE)
  set(CHAINBALLS_MAX_WEB_SCALE ${_s} PARENT_SCOPE)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    # Configured afresh when one of them changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_window}/client_size.h
                 ${_window}/web/web_input.h)
  endif()
endfunction()
