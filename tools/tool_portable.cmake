# The program's Windows-free code for the command-line tools: the native
# build's library as it is, or the same sources built for Windows.
if(NOT TARGET tool_portable)
  if(TARGET molvane_portable)
    add_library(tool_portable ALIAS molvane_portable)
  else()
    list(TRANSFORM PORTABLE_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE tool_portable_sources)
    add_library(tool_portable STATIC ${tool_portable_sources})
    target_include_directories(tool_portable PUBLIC ${CMAKE_SOURCE_DIR}/src)
  endif()
endif()

# File and code-page helpers the tools share.
if(NOT TARGET tool_support)
  add_library(tool_support STATIC ${CMAKE_SOURCE_DIR}/tools/support/tool_io.cpp)
  target_include_directories(tool_support PUBLIC ${CMAKE_SOURCE_DIR}/tools/support)
endif()
