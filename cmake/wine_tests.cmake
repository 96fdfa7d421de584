# Tests that run under Wine: one GoogleTest binary per suite, each run in a
# throwaway prefix by scripts/wine-run.sh (the cross-compiling emulator).
# A suite may name the Windows versions it runs under with a line
#   // wine-versions: win10 win98
# and is then registered once per version. A line
#   // wine-locales: en_US.UTF-8 ru_RU.UTF-8
# registers it once per host locale as well (MOLVANE_LC_ALL, which sets the
# prefix's ANSI and OEM code pages), with the locale's name in the test's.
enable_testing()
include(${CMAKE_SOURCE_DIR}/tests/test_sources.cmake)
# GoogleTest is built from its sources for Windows: Debian's googletest
# package installs them in /usr/src/googletest.
find_path(MOLVANE_GOOGLETEST_SOURCE_DIR NAMES googletest/src/gtest-all.cc CMakeLists.txt
  PATHS /usr/src/googletest NO_CMAKE_FIND_ROOT_PATH
  DOC "Folder of the GoogleTest sources (with googletest/src/gtest-all.cc)")
if(NOT MOLVANE_GOOGLETEST_SOURCE_DIR)
  message(FATAL_ERROR "The GoogleTest sources were not found: install the googletest package "
    "(scripts/bootstrap.sh does), or set MOLVANE_GOOGLETEST_SOURCE_DIR to a folder holding them.")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${MOLVANE_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# It names its targets GTest::gtest and GTest::gtest_main, as the package
# configuration of the native build does.
# The build folder the scripts know (MOLVANE_BUILD_DIR): the template prefix
# of the runs lies there.
get_filename_component(MOLVANE_BUILD_ROOT ${CMAKE_BINARY_DIR} DIRECTORY)

file(GLOB WINE_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/wt/*.cpp)
# Linked into every suite itself: nothing refers to them, so from the
# library the linker would leave them out.
set(WINE_SUITE_ENVIRONMENT ${CMAKE_SOURCE_DIR}/tests/wine/wt/version_check.cpp
                           ${CMAKE_SOURCE_DIR}/tests/wine/wt/hung_test_watch.cpp)
list(REMOVE_ITEM WINE_TEST_SUPPORT ${WINE_SUITE_ENVIRONMENT})
add_library(wine_test_support STATIC ${WINE_TEST_SUPPORT})
target_include_directories(wine_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(wine_test_support PUBLIC GTest::gtest molvane_probe_core)
target_compile_definitions(wine_test_support PUBLIC WINVER=0x0500 _WIN32_WINNT=0x0500 _WIN32_IE=0x0500)

set(TEST_OUT_DIR ${CMAKE_BINARY_DIR}/tests)

# Resource-only modules the tests load as language modules.
file(GLOB TEST_MODULES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/fixtures/*.rc)
set(TEST_MODULE_TARGETS)
foreach(rc ${TEST_MODULES})
  get_filename_component(name ${rc} NAME_WE)
  add_library(fixture_${name} SHARED ${rc} ${CMAKE_SOURCE_DIR}/tools/module_entry/module_entry.c)
  # Each module is a language module of its own folder: fixtures/NAME/xqvlng.dll.
  set_target_properties(fixture_${name} PROPERTIES OUTPUT_NAME xqvlng PREFIX "" LINKER_LANGUAGE C
    RUNTIME_OUTPUT_DIRECTORY ${TEST_OUT_DIR}/fixtures/${name})
  add_dependencies(fixture_${name} icons)
  target_link_options(fixture_${name} PRIVATE -nostdlib -Wl,-e,_ResourceModuleEntry@12 -s)
  list(APPEND TEST_MODULE_TARGETS fixture_${name})
endforeach()
set(SCREENSHOT_DIR ${CMAKE_BINARY_DIR}/screenshots)
# The words of a suite's "// TAG:" line into VAR; "default" when it has none.
function(suite_variants src tag var)
  file(STRINGS ${src} line REGEX "^// ${tag}:")
  set(words default)
  if(line)
    string(REGEX REPLACE "^// ${tag}:[ ]*" "" line "${line}")
    separate_arguments(words UNIX_COMMAND "${line}")
  endif()
  set(${var} ${words} PARENT_SCOPE)
endfunction()
file(GLOB WINE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/*_tests.cpp)
# What a suite links beyond the support library and GoogleTest.
set(WINE_TEST_LIBS_lngkit_tests lngkit_core)
set(WINE_TEST_LIBS_english_module_tests lngkit_core)
# What a suite runs beyond the release and probe builds and the stand-ins:
# "fixtures" (the test language modules) and targets. A suite not listed
# here depends on everything the tests may run.
set(WINE_TEST_RUNS_associations_roundtrip_tests "")
set(WINE_TEST_RUNS_associations_tests "")
set(WINE_TEST_RUNS_completion_dialog_tests InsideView)
set(WINE_TEST_RUNS_context_items_tests "")
set(WINE_TEST_RUNS_dialog_layout_tests InsideView)
set(WINE_TEST_RUNS_dialog_translation_tests fixtures)
set(WINE_TEST_RUNS_english_module_tests EnglishModule)
set(WINE_TEST_RUNS_file_tests "")
set(WINE_TEST_RUNS_foreign_registrations_tests "")
set(WINE_TEST_RUNS_foundation_tests fixtures)
set(WINE_TEST_RUNS_inside_view_tests InsideView BusyWindow)
set(WINE_TEST_RUNS_listmaker_tests listmaker)
set(WINE_TEST_RUNS_lngkit_tests lngkit EnglishModule EnglishSample)
set(WINE_TEST_RUNS_localization_tests fixtures)
set(WINE_TEST_RUNS_message_box_tests fixtures InsideView)
set(WINE_TEST_RUNS_options_tests "")
set(WINE_TEST_RUNS_real_registrations_tests "")
set(WINE_TEST_RUNS_registration_tests fixtures)
set(WINE_TEST_RUNS_registry_tests "")
set(WINE_TEST_RUNS_setup_dialog_tests fixtures InsideView)
set(WINE_TEST_RUNS_shell_notification_tests InsideView)
set(WINE_TEST_RUNS_shortcuts_tests fixtures)
set(WINE_TEST_RUNS_silent_setup_tests fixtures EmptyProgram)
set(WINE_TEST_RUNS_soak_tests "")
set(WINE_TEST_RUNS_uninstall_list_tests fixtures)
set(WINE_TEST_RUNS_uninstall_roundtrip_tests "")
set(WINE_TEST_RUNS_self_removal_tests "")
set(WINE_TEST_RUNS_uninstall_left_over_tests "")
set(WINE_TEST_RUNS_uninstall_script_tests HandleReport)
set(WINE_TEST_RUNS_without_machine_rights_tests "")
# The reader that tests load into the program's processes to see what only
# a window's own process can see (tests/wine/wt/inside_view.h).
add_library(InsideView SHARED ${CMAKE_SOURCE_DIR}/tests/wine/wt/inside_view/inside_view.c)
set_target_properties(InsideView PROPERTIES OUTPUT_NAME inside_view PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${TEST_OUT_DIR})
target_link_options(InsideView PRIVATE -static -s -Wl,--kill-at)
target_link_libraries(InsideView PRIVATE user32 gdi32)
target_include_directories(InsideView PRIVATE ${CMAKE_SOURCE_DIR}/tests)
set_property(GLOBAL APPEND PROPERTY MOLVANE_TEST_TOOLS InsideView)
# Programs that only the suites run, each in a folder of its own, built
# beside the suites (wt::TestBinaryFolder()).
file(GLOB TEST_PROGRAM_CMAKE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/programs/*/CMakeLists.txt)
foreach(file ${TEST_PROGRAM_CMAKE})
  get_filename_component(dir ${file} DIRECTORY)
  add_subdirectory(${dir})
endforeach()
get_property(test_tools GLOBAL PROPERTY MOLVANE_TEST_TOOLS)
foreach(src ${WINE_TESTS})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src} ${WINE_SUITE_ENVIRONMENT})
  target_link_libraries(${name} PRIVATE ${WINE_TEST_LIBS_${name}} wine_test_support GTest::gtest_main)
  target_link_options(${name} PRIVATE -static)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TEST_OUT_DIR})
  add_dependencies(${name} Uninstall UninstallProbe MolvaneStandIn XqvExtStandIn)
  if(DEFINED WINE_TEST_RUNS_${name})
    set(runs ${WINE_TEST_RUNS_${name}})
  else()
    # The tools and programs the tests run (tools/*/CMakeLists.txt and
    # tests/wine/programs/*/CMakeLists.txt register them).
    set(runs fixtures EnglishModule ${test_tools})
  endif()
  list(TRANSFORM runs REPLACE "^fixtures$" "${TEST_MODULE_TARGETS}")
  if(runs)
    add_dependencies(${name} ${runs})
  endif()
  suite_variants(${src} wine-versions versions)
  suite_variants(${src} wine-locales locales)
  foreach(v ${versions})
  foreach(l ${locales})
    set(test_name wine_${name})
    if(NOT v STREQUAL "default")
      set(test_name ${test_name}_${v})
    endif()
    if(NOT l STREQUAL "default")
      string(REGEX REPLACE "\\..*$" "" locale_name "${l}")
      set(test_name ${test_name}_${locale_name})
    endif()
    add_test(NAME ${test_name} COMMAND ${name} --gtest_output=xml:${TEST_OUT_DIR}/${test_name}.xml)
    set(env "MOLVANE_OUT_DIR=${OUT_DIR}" "MOLVANE_PROBE_DIR=${PROBE_DIR}"
            "MOLVANE_SCREENSHOT_DIR=${SCREENSHOT_DIR}" "MOLVANE_TEST_NAME=${test_name}"
            "MOLVANE_FIXTURE_DIR=${TEST_OUT_DIR}/fixtures" "MOLVANE_STANDIN_QUIET=1"
            "MOLVANE_TOOLS_DIR=${CMAKE_BINARY_DIR}/tools" "MOLVANE_LANG_DIR=${CMAKE_SOURCE_DIR}/lang"
            "MOLVANE_BUILD_DIR=${MOLVANE_BUILD_ROOT}")
    if(NOT v STREQUAL "default")
      list(APPEND env "MOLVANE_WINE_VERSION=${v}")
    endif()
    if(NOT l STREQUAL "default")
      list(APPEND env "MOLVANE_LC_ALL=${l}")
    endif()
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 900)
  endforeach()
  endforeach()
endforeach()

# The wrapper and the template maker themselves, tested from outside.
file(GLOB HARNESS_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/harness/*_tests.sh)
foreach(script ${HARNESS_TESTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME harness_${name} COMMAND bash ${script})
  molvane_test_script(${script})
  set_tests_properties(harness_${name} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77
    ENVIRONMENT "MOLVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};MOLVANE_BUILD_DIR=${MOLVANE_BUILD_ROOT};MOLVANE_OUT_DIR=${OUT_DIR}")
endforeach()

# Every source under the Wine tests' folders is built or run.
molvane_check_test_sources(wine_test_sources_built wine harness)
