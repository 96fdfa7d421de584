# The program's Windows-free code for the command-line tools: the portable
# core of the build, and the tally every program other than Uninstall.exe
# defines for it.
if(NOT TARGET tool_portable)
  add_library(tool_portable INTERFACE)
  target_link_libraries(tool_portable INTERFACE molvane_portable molvane_tally)
endif()

# File and code-page helpers the tools share.
if(NOT TARGET tool_support)
  add_library(tool_support STATIC ${CMAKE_SOURCE_DIR}/tools/support/tool_io.cpp)
  target_include_directories(tool_support PUBLIC ${CMAKE_SOURCE_DIR}/tools/support)
endif()
