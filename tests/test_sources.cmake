# Every source file under tests/ is built by a target or run by a test of
# the build that owns its folder; a test source whose name the folder's glob
# does not match would otherwise be left out without a word. Each build
# registers the check as a CTest test; it runs as a script (cmake -P this
# file) against the tree as it is then, and names what no target builds.
#
# Sources are C, C++, resource, module-definition and assembly files, and
# shell scripts that start with "#!" (one without is sourced by others).
# Headers are included, and files without an extension are data (corpora).
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.20)
endif()

# The folders of tests/, and which build owns each: native (the native
# build) builds the fuzz targets only with clang, so it checks fuzz/ only then.
set(MOLVANE_TEST_FOLDERS native fuzz wine harness)
set(MOLVANE_SOURCE_PATTERNS *.c *.cc *.cpp *.cxx *.rc *.def *.s *.S *.asm *.sh)

# The source files under FOLDER (relative to tests/) into VAR.
function(molvane_test_sources_under root folder var)
  list(TRANSFORM MOLVANE_SOURCE_PATTERNS PREPEND ${root}/tests/${folder} OUTPUT_VARIABLE globs)
  file(GLOB_RECURSE found LIST_DIRECTORIES false ${globs})
  set(sources)
  foreach(f ${found})
    if(f MATCHES "\\.sh$")
      file(STRINGS ${f} first LIMIT_COUNT 1)
      if(NOT first MATCHES "^#!")
        continue()
      endif()
    endif()
    list(APPEND sources ${f})
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  # The check: -DSOURCE_DIR=... -DBUILT=<file of built sources> -DFOLDERS=a,b
  string(REPLACE "," ";" FOLDERS "${FOLDERS}")
  file(STRINGS ${BUILT} built)
  set(faults)
  foreach(folder ${FOLDERS})
    molvane_test_sources_under(${SOURCE_DIR} ${folder}/ sources)
    foreach(f ${sources})
      if(NOT f IN_LIST built)
        file(RELATIVE_PATH r ${SOURCE_DIR} ${f})
        list(APPEND faults "${r}: built by no target and run by no test")
      endif()
    endforeach()
  endforeach()
  # What lies beside the known folders belongs to no build.
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/tests ${SOURCE_DIR}/tests/*)
  foreach(e ${entries})
    if(IS_DIRECTORY ${SOURCE_DIR}/tests/${e})
      if(NOT e IN_LIST MOLVANE_TEST_FOLDERS)
        molvane_test_sources_under(${SOURCE_DIR} ${e}/ sources)
        if(sources)
          list(APPEND faults "tests/${e}/: a folder of sources that no build takes")
        endif()
      endif()
    else()
      foreach(pattern ${MOLVANE_SOURCE_PATTERNS})
        string(REPLACE "*." "\\." suffix "${pattern}")
        if(e MATCHES "${suffix}$")
          list(APPEND faults "tests/${e}: a source beside the folders of tests/, which no build takes")
          break()
        endif()
      endforeach()
    endif()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " lines)
    message(FATAL_ERROR "Sources under tests/ that this build leaves out (a test source's name must match its "
      "folder's glob, such as *_tests.cpp; after adding a file, build again):\n  ${lines}")
  endif()
  message(STATUS "every source of ${FOLDERS} is built")
  return()
endif()

# Records a script that a test runs: scripts are no target's sources.
function(molvane_test_script script)
  set_property(GLOBAL APPEND PROPERTY MOLVANE_TEST_SCRIPTS ${script})
endfunction()

function(molvane_targets_below dir var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    molvane_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

# Writes what the build's targets and tests take, once every target is
# defined, and registers the check of FOLDERS as the test NAME.
function(molvane_check_test_sources name)
  list(JOIN ARGN "," folders)
  # The deferred call reads its arguments when it runs: they are written in now.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\"
    CALL molvane_register_test_sources_check \"${name}\" \"${folders}\")")
endfunction()

function(molvane_register_test_sources_check name folders)
  molvane_targets_below(${CMAKE_SOURCE_DIR} targets)
  get_property(built GLOBAL PROPERTY MOLVANE_TEST_SCRIPTS)
  foreach(t ${targets})
    get_target_property(sources ${t} SOURCES)
    get_target_property(dir ${t} SOURCE_DIR)
    if(NOT sources)
      continue()
    endif()
    foreach(s ${sources})
      if(NOT s MATCHES "^\\$<")
        get_filename_component(s ${s} ABSOLUTE BASE_DIR ${dir})
        list(APPEND built ${s})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES built)
  list(JOIN built "\n" lines)
  set(list_file ${CMAKE_BINARY_DIR}/built_sources.txt)
  file(WRITE ${list_file} "${lines}\n")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DBUILT=${list_file}
    -DFOLDERS=${folders} -P ${CMAKE_SOURCE_DIR}/tests/test_sources.cmake)
endfunction()
