# Refuses an include that goes against the build order: a file of one folder
# may include files of its own folder and of the folders before it, never of a
# folder after it (a later folder reaches earlier code by class name through the
# form registry or by a small interface in core). Every library has the
# repository root on its include path, so the compiler alone would accept such
# an include; this check is what keeps the floors apart.
#
# An include is resolved as the compiler resolves it: beside the including file
# first, then from the repository root.
#
# Usage: cmake -DROOT=<tree> -DORDER=<a|b|c> [-DSTAMP=<file>] -P CheckLayers.cmake
# ORDER lists the folders in build order; a longer path (platform/db) is a
# folder of its own inside a shorter one.
if(NOT ROOT OR NOT ORDER)
  message(FATAL_ERROR "CheckLayers: ROOT and ORDER are required")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
# "|" separates the folders where a list cannot cross a command line.
string(REPLACE "|" ";" ORDER "${ORDER}")

# The floor of a path relative to ROOT: the index of the longest ORDER entry
# it lies in, or -1 outside every floor (tests, bench, generated files).
function(_andar rel out)
  set(_melhor -1)
  set(_tam 0)
  set(_i 0)
  foreach(_d IN LISTS ORDER)
    string(LENGTH "${_d}" _l)
    if((rel STREQUAL _d OR rel MATCHES "^${_d}/") AND _l GREATER _tam)
      set(_melhor ${_i})
      set(_tam ${_l})
    endif()
    math(EXPR _i "${_i} + 1")
  endforeach()
  set(${out} ${_melhor} PARENT_SCOPE)
endfunction()

set(_erros "")
set(_fontes "")
foreach(_d IN LISTS ORDER)
  file(GLOB_RECURSE _f LIST_DIRECTORIES false "${ROOT}/${_d}/*.h" "${ROOT}/${_d}/*.cpp")
  list(APPEND _fontes ${_f})
endforeach()
list(REMOVE_DUPLICATES _fontes)

foreach(_f IN LISTS _fontes)
  file(RELATIVE_PATH _rel "${ROOT}" "${_f}")
  _andar("${_rel}" _meu)
  if(_meu LESS 0)
    continue()
  endif()
  list(GET ORDER ${_meu} _minha_pasta)
  get_filename_component(_dir "${_f}" DIRECTORY)
  file(STRINGS "${_f}" _incs REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(_linha IN LISTS _incs)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" _inc "${_linha}")
    if(EXISTS "${_dir}/${_inc}")
      get_filename_component(_alvo "${_dir}/${_inc}" ABSOLUTE)
    elseif(EXISTS "${ROOT}/${_inc}")
      get_filename_component(_alvo "${ROOT}/${_inc}" ABSOLUTE)
    else()
      # Generated files (moc, ui, resources) and system headers.
      continue()
    endif()
    file(RELATIVE_PATH _relalvo "${ROOT}" "${_alvo}")
    _andar("${_relalvo}" _dele)
    if(_dele GREATER _meu)
      list(GET ORDER ${_dele} _pasta_dele)
      string(APPEND _erros "\n  ${_rel} (${_minha_pasta}) includes ${_relalvo} (${_pasta_dele}, a later folder)")
    endif()
  endforeach()
endforeach()

if(_erros)
  message(FATAL_ERROR "Includes against the build order:${_erros}\n"
    "A folder may include only itself and the folders before it (IVELO_DIRS in CMakeLists.txt); "
    "reach later code by class name through the form registry or an interface in core.")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
