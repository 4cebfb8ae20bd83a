cmake_minimum_required(VERSION 3.25)
# Puts the page together once its files are built (cmake -P, with PAGE_DIR, TEMPLATE_DIR and
# SOURCE_DIR): the page's modules and stylesheet are copied beside the program; facts.js
# learns the program's facts, the build's id and each file's size (for the progress bar);
# index.html and sw.js the same id. The id is a hash of every file the page serves and of the
# page's sources, so any change to them names a new cache. Every address of the page's own
# files carries the id (?v=), so a kept copy is never mistaken for a newer build's.
include(${TEMPLATE_DIR}/facts.cmake)
chainballs_web_facts(${SOURCE_DIR})

set(_data "")
foreach(_scale RANGE 1 ${CHAINBALLS_MAX_WEB_SCALE})
  list(APPEND _data chainballs-${_scale}x.data.js chainballs-${_scale}x.data)
endforeach()
set(_files chainballs.js chainballs.wasm tune.js tune.wasm ${_data}
           manifest.webmanifest icon-192.png icon-512.png icon-maskable-512.png)
# The page's own sources: the stylesheet and the modules (facts.js from its template).
file(GLOB _modules RELATIVE ${TEMPLATE_DIR}/page ${TEMPLATE_DIR}/page/*.js ${TEMPLATE_DIR}/page/*.js.in)
list(SORT _modules)
set(_sources index.html.in sw.js.in page.css)
foreach(_module ${_modules})
  list(APPEND _sources page/${_module})
endforeach()

set(_hashes "")
set(_sizes "")
foreach(_name ${_files})
  set(_path ${PAGE_DIR}/${_name})
  if(NOT EXISTS ${_path})
    message(FATAL_ERROR "The page's file ${_name} is missing from ${PAGE_DIR}")
  endif()
  file(SHA256 ${_path} _hash)
  file(SIZE ${_path} _size)
  string(APPEND _hashes "${_name} ${_hash}\n")
  if(_sizes)
    string(APPEND _sizes ", ")
  endif()
  string(APPEND _sizes "'${_name}': ${_size}")
endforeach()
foreach(_name ${_sources})
  file(SHA256 ${TEMPLATE_DIR}/${_name} _hash)
  string(APPEND _hashes "${_name} ${_hash}\n")
endforeach()
string(APPEND _hashes "facts ${CHAINBALLS_CLIENT_WIDTH} ${CHAINBALLS_CLIENT_HEIGHT} ${CHAINBALLS_MAX_WEB_SCALE} ${CHAINBALLS_TUNE_FILE}\n")
string(SHA256 _id "${_hashes}")
string(SUBSTRING ${_id} 0 16 _id)

# The modules, their imports of each other addressed with the id; the page preloads them all
# at once rather than finding them import by import.
set(_written page.css)
set(_preloads "")
foreach(_module ${_modules})
  file(READ ${TEMPLATE_DIR}/page/${_module} _text)
  string(REGEX REPLACE "\\.in$" "" _module ${_module})
  string(REGEX REPLACE "from '\\./([a-z_]+)\\.js'" "from './\\1.js?v=${_id}'" _text "${_text}")
  string(REPLACE "@CLIENT_WIDTH@" "${CHAINBALLS_CLIENT_WIDTH}" _text "${_text}")
  string(REPLACE "@CLIENT_HEIGHT@" "${CHAINBALLS_CLIENT_HEIGHT}" _text "${_text}")
  string(REPLACE "@MAX_WEB_SCALE@" "${CHAINBALLS_MAX_WEB_SCALE}" _text "${_text}")
  string(REPLACE "@TUNE_FILE@" "${CHAINBALLS_TUNE_FILE}" _text "${_text}")
  string(REPLACE "@PAGE_BUILD@" "{id: '${_id}', files: {${_sizes}}}" _text "${_text}")
  file(WRITE ${PAGE_DIR}/page/${_module} "${_text}")
  list(APPEND _written page/${_module})
  string(APPEND _preloads "<link rel=\"modulepreload\" href=\"page/${_module}?v=${_id}\">\n")
endforeach()
configure_file(${TEMPLATE_DIR}/page.css ${PAGE_DIR}/page.css COPYONLY)

# What the service worker keeps besides the files the page downloads itself: the page, its
# stylesheet and modules, its manifest and the icon the browser shows for it. (The larger
# icons are read when the game is installed, online.)
set(_shell_json "'index.html', 'manifest.webmanifest', 'icon-192.png'")
foreach(_name ${_written})
  string(APPEND _shell_json ", '${_name}?v=${_id}'")
endforeach()

file(READ ${TEMPLATE_DIR}/index.html.in _index)
file(READ ${TEMPLATE_DIR}/sw.js.in _worker)
string(STRIP "${_preloads}" _preloads)
string(REPLACE "@MODULE_PRELOADS@" "${_preloads}" _index "${_index}")
string(REPLACE "@BUILD_ID@" "${_id}" _index "${_index}")
string(REPLACE "@BUILD_ID@" "${_id}" _worker "${_worker}")
string(REPLACE "@SHELL_FILES@" "[${_shell_json}]" _worker "${_worker}")
# Files an older build left (the page once had one data file with the tune in it) would be
# served, and weighed, with the page: only the page's own stay.
file(GLOB_RECURSE _present RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
foreach(_name ${_present})
  if(NOT _name IN_LIST _files AND NOT _name IN_LIST _written AND NOT _name MATCHES "^(index\\.html|sw\\.js)$")
    file(REMOVE ${PAGE_DIR}/${_name})
  endif()
endforeach()
file(WRITE ${PAGE_DIR}/index.html "${_index}")
file(WRITE ${PAGE_DIR}/sw.js "${_worker}")
