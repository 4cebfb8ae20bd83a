cmake_minimum_required(VERSION 3.25)
# Puts the page together once its files are built (cmake -P, with PAGE_DIR, TEMPLATE_DIR and
# SOURCE_DIR). It owns the build's list: every file the game downloads, by role (the program,
# the tune's composer, the pictures per scale), each with its size and SHA-256, the build's id
# and the name its cache goes by. facts.js hands the list to the page (its downloads, the bar,
# the proof of each file), sw.js to the service worker with the page's own files (index.html,
# the stylesheet, the modules, the manifest and its icon), theirs proven the same way. The id
# is a hash of every file the page serves and of the page's sources, so any change to them
# names a new cache; every address of the page's own files carries it (?v=), so a kept copy
# is never mistaken for a newer build's. sw.js gets the page's proofs of wholeness (proof.js).
include(${TEMPLATE_DIR}/facts.cmake)
chainballs_web_facts(${SOURCE_DIR})

# Caches named so belong to this game: a build's worker drops the others once its own is whole.
set(_cache_prefix chainballs-)

set(_program "script: 'chainballs.js', binary: 'chainballs.wasm', host: 'host.js'")
set(_composer "script: 'tune.js', binary: 'tune.wasm'")
set(_files chainballs.js chainballs.wasm host.js tune.js tune.wasm)
set(_data "")
foreach(_scale RANGE 1 ${CHAINBALLS_MAX_WEB_SCALE})
  list(APPEND _files chainballs-${_scale}x.data.js chainballs-${_scale}x.data)
  string(APPEND _data "${_scale}: {loader: 'chainballs-${_scale}x.data.js', package: 'chainballs-${_scale}x.data'}, ")
endforeach()
# Read by the browser itself: the manifest and its icons (the larger ones when the game is installed).
list(APPEND _files manifest.webmanifest icon-192.png icon-512.png icon-maskable-512.png)

# The page's own sources: the stylesheet and the modules (facts.js from its template).
file(GLOB _modules RELATIVE ${TEMPLATE_DIR}/page ${TEMPLATE_DIR}/page/*.js ${TEMPLATE_DIR}/page/*.js.in)
list(SORT _modules)
set(_sources index.html.in sw.js.in page.css)
foreach(_module ${_modules})
  list(APPEND _sources page/${_module})
endforeach()

# "'name': [size, 'sha-256'], " for each file of PAGE_DIR named, into _out.
function(_chainballs_proofs _out)
  set(_text "")
  foreach(_name ${ARGN})
    string(REGEX REPLACE "\\?.*" "" _path ${_name})
    file(SHA256 ${PAGE_DIR}/${_path} _hash)
    file(SIZE ${PAGE_DIR}/${_path} _size)
    string(APPEND _text "'${_name}': [${_size}, '${_hash}'], ")
  endforeach()
  set(${_out} "${_text}" PARENT_SCOPE)
endfunction()

set(_hashes "")
foreach(_name ${_files})
  if(NOT EXISTS ${PAGE_DIR}/${_name})
    message(FATAL_ERROR "The page's file ${_name} is missing from ${PAGE_DIR}")
  endif()
  file(SHA256 ${PAGE_DIR}/${_name} _hash)
  string(APPEND _hashes "${_name} ${_hash}\n")
endforeach()
foreach(_name ${_sources})
  file(SHA256 ${TEMPLATE_DIR}/${_name} _hash)
  string(APPEND _hashes "${_name} ${_hash}\n")
endforeach()
string(APPEND _hashes "facts ${CHAINBALLS_CLIENT_WIDTH} ${CHAINBALLS_CLIENT_HEIGHT} ${CHAINBALLS_MAX_WEB_SCALE}\n")
string(SHA256 _id "${_hashes}")
string(SUBSTRING ${_id} 0 16 _id)

_chainballs_proofs(_proofs ${_files})
set(_build "{id: '${_id}', cache: '${_cache_prefix}${_id}', cachePrefix: '${_cache_prefix}', files: {${_proofs}}, ")
string(APPEND _build "program: {${_program}}, composer: {${_composer}}, data: {${_data}}}")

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
  string(REPLACE "@PAGE_BUILD@" "${_build}" _text "${_text}")
  file(WRITE ${PAGE_DIR}/page/${_module} "${_text}")
  list(APPEND _written page/${_module})
  string(APPEND _preloads "<link rel=\"modulepreload\" href=\"page/${_module}?v=${_id}\">\n")
endforeach()
configure_file(${TEMPLATE_DIR}/page.css ${PAGE_DIR}/page.css COPYONLY)

file(READ ${TEMPLATE_DIR}/index.html.in _index)
string(STRIP "${_preloads}" _preloads)
string(REPLACE "@MODULE_PRELOADS@" "${_preloads}" _index "${_index}")
string(REPLACE "@BUILD_ID@" "${_id}" _index "${_index}")
file(WRITE ${PAGE_DIR}/index.html "${_index}")

# What the service worker keeps besides the files the game downloads: the page, its
# stylesheet and modules, its manifest and the icon the browser shows for it.
set(_shell index.html manifest.webmanifest icon-192.png)
foreach(_name ${_written})
  list(APPEND _shell "${_name}?v=${_id}")
endforeach()
_chainballs_proofs(_shell_proofs ${_shell})
file(READ ${TEMPLATE_DIR}/sw.js.in _worker)
string(REPLACE "@PAGE_BUILD@" "${_build}" _worker "${_worker}")
string(REPLACE "@SHELL_FILES@" "{${_shell_proofs}}" _worker "${_worker}")
# The proofs of wholeness are written once, in the page's module proof.js: the worker gets the
# same lines, a plain script's (it cannot import a module in every browser).
file(READ ${TEMPLATE_DIR}/page/proof.js _proof)
string(REGEX REPLACE "(^|\n)export " "\\1" _proof "${_proof}")
string(REPLACE "@PROOF@" "${_proof}" _worker "${_worker}")

# Files an older build left (the page once had one data file with the tune in it) would be
# served, and weighed, with the page: only the page's own stay.
file(GLOB_RECURSE _present RELATIVE ${PAGE_DIR} ${PAGE_DIR}/*)
foreach(_name ${_present})
  if(NOT _name IN_LIST _files AND NOT _name IN_LIST _written AND NOT _name MATCHES "^(index\\.html|sw\\.js)$")
    file(REMOVE ${PAGE_DIR}/${_name})
  endif()
endforeach()
file(WRITE ${PAGE_DIR}/sw.js "${_worker}")
