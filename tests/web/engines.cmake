# The game page in the engines beside Chromium (Firefox ESR, WebKitGTK), one page run each, each
# under an Xvfb of its own: five balls, a click and a tap, mute, no console error; prints the
# first-frame time and the frame figures, and which engine played.
foreach(_engine firefox webkit)
  add_test(NAME web_engine_${_engine}
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/web/engine_page_test.py ${_engine}
            ${CHAINBALLS_WEB_PAGE_DIR} ${CMAKE_BINARY_DIR}/web-test)
  set_tests_properties(web_engine_${_engine} PROPERTIES LABELS web)
endforeach()
