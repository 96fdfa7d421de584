# The portable core: the program's code that needs no Windows API. One
# library, built by the same function in the Windows and the native build,
# linked into the executable, the tools and the native tests. Its include
# path finds a windows.h (and the other Windows headers) that stops the
# build, so a Windows call cannot creep in unnoticed.
set(PORTABLE_SOURCES
  src/support/text.cpp
  src/support/message_template.cpp
  src/app/command_line.cpp
  src/integration/link_title.cpp
  src/support/crc32.cpp
  src/support/error_tally.cpp
  src/lang/language_file.cpp
  src/uninstall/removal_text.cpp
  src/uninstall/uninstall_list.cpp
)
list(TRANSFORM PORTABLE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE PORTABLE_SOURCE_PATHS)

# The program's own code, in both builds: a function that no header declares
# is a helper of its file and must be static or in an unnamed namespace
# (clang names GCC's check for that otherwise).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(MOLVANE_OWN_CODE_OPTIONS -Werror=missing-prototypes)
else()
  set(MOLVANE_OWN_CODE_OPTIONS -Werror=missing-declarations)
endif()

# Args: the target name, then compile definitions and options of the build.
function(molvane_portable_library name)
  add_library(${name} STATIC ${PORTABLE_SOURCE_PATHS})
  target_compile_options(${name} PRIVATE ${MOLVANE_OWN_CODE_OPTIONS})
  target_include_directories(${name} BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/portable_guard)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_definitions(${name} PUBLIC ${ARGN})
endfunction()

# The process-wide error tally of programs other than Uninstall.exe (the
# tools, the native tests, fuzz targets and benchmarks); the program defines
# its own with its other process-wide objects.
function(molvane_tally_library name)
  add_library(${name} STATIC ${CMAKE_SOURCE_DIR}/tools/support/error_tally_instance.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
endfunction()
