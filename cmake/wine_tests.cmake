# Tests that run under Wine: one GoogleTest binary per suite, each run in a
# throwaway prefix by scripts/wine-run.sh (the cross-compiling emulator).
# A suite may name the Windows versions it runs under with a line
#   // wine-versions: win10 win98
# and is then registered once per version. A line
#   // wine-locales: en_US.UTF-8 ru_RU.UTF-8
# registers it once per host locale as well (MOLVANE_LC_ALL, which sets the
# prefix's ANSI and OEM code pages), with the locale's name in the test's.
enable_testing()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB WINE_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/support/*.cpp)
add_library(wine_test_support STATIC ${WINE_TEST_SUPPORT})
target_include_directories(wine_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(wine_test_support PUBLIC gtest molvane_probe_core)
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
foreach(src ${WINE_TESTS})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE wine_test_support gtest_main)
  target_link_options(${name} PRIVATE -static)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TEST_OUT_DIR})
  add_dependencies(${name} Uninstall UninstallProbe MolvaneStandIn XqvExtStandIn EnglishModule ${TEST_MODULE_TARGETS})
  # Command-line tools the tests run (tools/*/CMakeLists.txt register them).
  get_property(test_tools GLOBAL PROPERTY MOLVANE_TEST_TOOLS)
  if(test_tools)
    add_dependencies(${name} ${test_tools})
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
            "MOLVANE_TOOLS_DIR=${CMAKE_BINARY_DIR}/tools" "MOLVANE_LANG_DIR=${CMAKE_SOURCE_DIR}/lang")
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
