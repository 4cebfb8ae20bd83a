cmake_minimum_required(VERSION 3.25)
# Puts the page together once its files are built (cmake -P, with PAGE_DIR and TEMPLATE_DIR):
# index.html learns each file's size (for its progress bar) and the build's id, sw.js the same
# id for its cache's name. The id is a hash of every file the page serves and of the two
# templates, so any change to them names a new cache.
set(_files chainballs.js chainballs.wasm tune.js tune.wasm
           chainballs-1x.data.js chainballs-1x.data chainballs-2x.data.js chainballs-2x.data
           manifest.webmanifest icon-192.png icon-512.png icon-maskable-512.png)
# What the service worker keeps besides the files the page downloads itself: the page, its
# manifest and the icon the browser shows for it. (The larger icons are read when the game is
# installed, online.)
set(_shell index.html manifest.webmanifest icon-192.png)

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
  string(APPEND _sizes "\"${_name}\": ${_size}")
endforeach()
file(READ ${TEMPLATE_DIR}/index.html.in _index)
file(READ ${TEMPLATE_DIR}/sw.js.in _worker)
string(SHA256 _id "${_hashes}${_index}${_worker}")
string(SUBSTRING ${_id} 0 16 _id)

set(_shell_json "")
foreach(_name ${_shell})
  if(_shell_json)
    string(APPEND _shell_json ", ")
  endif()
  string(APPEND _shell_json "'${_name}'")
endforeach()

string(REPLACE "@PAGE_BUILD@" "{id: '${_id}', files: {${_sizes}}}" _index "${_index}")
string(REPLACE "@BUILD_ID@" "${_id}" _worker "${_worker}")
string(REPLACE "@SHELL_FILES@" "[${_shell_json}]" _worker "${_worker}")
# Files an older build left (the page once had one data file with the tune in it) would be
# served, and weighed, with the page: only the page's own stay.
file(GLOB _present RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
foreach(_name ${_present})
  if(NOT _name IN_LIST _files AND NOT _name MATCHES "^(index\\.html|sw\\.js)$")
    file(REMOVE_RECURSE ${PAGE_DIR}/${_name})
  endif()
endforeach()
file(WRITE ${PAGE_DIR}/index.html "${_index}")
file(WRITE ${PAGE_DIR}/sw.js "${_worker}")
