# The native build: the Windows-free code under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets when clang is the compiler.
option(MOLVANE_SANITIZE "Build native tests with ASan and UBSan" ON)
if(MOLVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra)

molvane_portable_library(molvane_portable)
molvane_tally_library(molvane_tally)

# GoogleTest as Debian's libgtest-dev installs it, through its package
# configuration.
find_package(GTest CONFIG)
if(NOT GTest_FOUND)
  message(FATAL_ERROR "GoogleTest was not found: install libgtest-dev (scripts/bootstrap.sh does), "
    "or point GTest_DIR at a folder holding GTestConfig.cmake.")
endif()

file(GLOB NATIVE_TOOLS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*/native.cmake)
foreach(f ${NATIVE_TOOLS})
  include(${f})
endforeach()

enable_testing()
include(${CMAKE_SOURCE_DIR}/tests/test_sources.cmake)
# What a native test links beyond the portable core, the tally and GoogleTest.
set(NATIVE_TEST_LIBS_lngkit_tests lngkit_core)
set(NATIVE_TEST_LIBS_listmaker_tests listmaker_core)
file(GLOB NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*_tests.cpp)
foreach(src ${NATIVE_TESTS})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${NATIVE_TEST_LIBS_${name}} molvane_portable molvane_tally GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE MOLVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME native_${name} COMMAND ${name})
endforeach()

# The portable core's guard holds: a unit of it that includes windows.h
# does not compile.
add_test(NAME native_portable_core_refuses_windows_h
  COMMAND ${CMAKE_CXX_COMPILER} -fsyntax-only -I${CMAKE_SOURCE_DIR}/cmake/portable_guard -I${CMAKE_SOURCE_DIR}/src
          -x c++ ${CMAKE_SOURCE_DIR}/tests/native/windows_include.inc)
set_tests_properties(native_portable_core_refuses_windows_h PROPERTIES
  PASS_REGULAR_EXPRESSION "portable code includes no Windows header")

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The program's code is built once more with the fuzzer's coverage
  # instrumentation, so that the targets are guided by what they reach in it.
  molvane_portable_library(molvane_portable_fuzz)
  target_compile_options(molvane_portable_fuzz PRIVATE -fsanitize=fuzzer-no-link)
  file(GLOB FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
  foreach(src ${FUZZ_TARGETS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE molvane_portable_fuzz molvane_tally)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  endforeach()
endif()
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  molvane_check_test_sources(native_test_sources_built native fuzz)
else()
  molvane_check_test_sources(native_test_sources_built native)
endif()

# Benchmarks (not tests): built on request by scripts/bench.sh, without sanitizers.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(language_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/language_bench.cpp
    ${PORTABLE_SOURCE_PATHS} ${CMAKE_SOURCE_DIR}/tools/support/error_tally_instance.cpp)
  target_include_directories(language_bench PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(language_bench PRIVATE -O2 -fno-sanitize=all)
  target_link_options(language_bench PRIVATE -fno-sanitize=all)
  target_link_libraries(language_bench PRIVATE benchmark::benchmark)
endif()
