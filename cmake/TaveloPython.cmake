# Finds CPython 3.12 for the extension module: `python3.12` on PATH when it
# runs, else the newest 3.12 under the pyenv versions folder. Sets
#   TAVELO_PYTHON             the interpreter
#   TAVELO_PYTHON_INCLUDE_DIR its C headers
#   TAVELO_PYTHON_EXT_SUFFIX  the file suffix of its extension modules
set(_tavelo_candidates)
find_program(_tavelo_path_python python3.12 NO_CACHE)
if(_tavelo_path_python)
  list(APPEND _tavelo_candidates "${_tavelo_path_python}")
endif()
if(DEFINED ENV{PYENV_ROOT})
  set(_tavelo_pyenv "$ENV{PYENV_ROOT}")
else()
  set(_tavelo_pyenv "$ENV{HOME}/.pyenv")
endif()
file(GLOB _tavelo_pyenv_312 LIST_DIRECTORIES true "${_tavelo_pyenv}/versions/3.12.*")
# Newest first: sort by the patch number, not as text (3.12.10 > 3.12.9).
list(SORT _tavelo_pyenv_312 COMPARE NATURAL ORDER DESCENDING)
foreach(dir IN LISTS _tavelo_pyenv_312)
  list(APPEND _tavelo_candidates "${dir}/bin/python3.12")
endforeach()

set(TAVELO_PYTHON "")
foreach(candidate IN LISTS _tavelo_candidates)
  # A pyenv shim is on PATH even when it cannot run 3.12, so ask each one.
  execute_process(
    COMMAND "${candidate}" -c
      "import sys, sysconfig; assert sys.version_info[:2] == (3, 12); print(sysconfig.get_paths()['include']); print(sysconfig.get_config_var('EXT_SUFFIX'))"
    RESULT_VARIABLE _tavelo_rc OUTPUT_VARIABLE _tavelo_out ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(_tavelo_rc EQUAL 0)
    string(REPLACE "\n" ";" _tavelo_lines "${_tavelo_out}")
    list(GET _tavelo_lines 0 TAVELO_PYTHON_INCLUDE_DIR)
    list(GET _tavelo_lines 1 TAVELO_PYTHON_EXT_SUFFIX)
    if(EXISTS "${TAVELO_PYTHON_INCLUDE_DIR}/Python.h")
      set(TAVELO_PYTHON "${candidate}")
      break()
    endif()
  endif()
endforeach()

if(NOT TAVELO_PYTHON)
  message(FATAL_ERROR "CPython 3.12 with its C headers was not found: put python3.12 on PATH or install 3.12 under ${_tavelo_pyenv}/versions.")
endif()
message(STATUS "CPython 3.12: ${TAVELO_PYTHON} (modules end in ${TAVELO_PYTHON_EXT_SUFFIX})")

# build/tavelo-python runs the found interpreter with the built module on its
# path: `build/tavelo-python -c "import tavelo"`.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/tavelo-python" CONTENT
"#!/bin/sh
PYTHONPATH=\"${CMAKE_BINARY_DIR}/python\${PYTHONPATH:+:\$PYTHONPATH}\" exec \"${TAVELO_PYTHON}\" \"\$@\"
" @ONLY)
file(CHMOD "${CMAKE_BINARY_DIR}/tavelo-python" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
