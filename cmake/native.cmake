# The native build: the Windows-free code under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets when clang is the compiler.
option(MOLVANE_SANITIZE "Build native tests with ASan and UBSan" ON)
if(MOLVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra)

list(TRANSFORM PORTABLE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
add_library(molvane_portable STATIC ${PORTABLE_SOURCES})
target_include_directories(molvane_portable PUBLIC ${CMAKE_SOURCE_DIR}/src)

enable_testing()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*_test.cpp)
foreach(src ${NATIVE_TESTS})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE molvane_portable gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME native_${name} COMMAND ${name})
endforeach()

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The program's code is built once more with the fuzzer's coverage
  # instrumentation, so that the targets are guided by what they reach in it.
  add_library(molvane_portable_fuzz STATIC ${PORTABLE_SOURCES})
  target_include_directories(molvane_portable_fuzz PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(molvane_portable_fuzz PRIVATE -fsanitize=fuzzer-no-link)
  file(GLOB FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
  foreach(src ${FUZZ_TARGETS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE molvane_portable_fuzz)
  endforeach()
endif()

file(GLOB NATIVE_TOOLS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/*/native.cmake)
foreach(f ${NATIVE_TOOLS})
  include(${f})
endforeach()

# Benchmarks (not tests): built on request by scripts/bench.sh, without sanitizers.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(language_bench EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/language_bench.cpp
    ${PORTABLE_SOURCES})
  target_include_directories(language_bench PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(language_bench PRIVATE -O2 -fno-sanitize=all)
  target_link_options(language_bench PRIVATE -fno-sanitize=all)
  target_link_libraries(language_bench PRIVATE benchmark::benchmark)
endif()
