# The list maker, shared by the native and the Windows build; it reads and
# checks entries with the program's own list code.
include(${CMAKE_SOURCE_DIR}/tools/tool_portable.cmake)
add_library(listmaker_core STATIC ${CMAKE_SOURCE_DIR}/tools/listmaker/listmaker.cpp)
target_include_directories(listmaker_core PUBLIC ${CMAKE_SOURCE_DIR}/tools/listmaker ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(listmaker_core PUBLIC tool_portable tool_support)
add_executable(listmaker ${CMAKE_SOURCE_DIR}/tools/listmaker/main.cpp)
target_link_libraries(listmaker PRIVATE listmaker_core)
set_target_properties(listmaker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
