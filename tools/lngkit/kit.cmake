# The kit, shared by the native and the Windows build. The text table is
# generated from the resource source that builds the program, by the same
# preprocessor, so the kit's list of texts cannot drift from the program's.
include(${CMAKE_SOURCE_DIR}/tools/tool_portable.cmake)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(LNGKIT_TABLE ${CMAKE_BINARY_DIR}/generated/program_texts.cpp)
file(GLOB LNGKIT_RES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/res/*.rc ${CMAKE_SOURCE_DIR}/src/res/*.h)
add_custom_command(OUTPUT ${LNGKIT_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/lngkit/make_text_table.py ${LNGKIT_TABLE}
          ${CMAKE_SOURCE_DIR}/src/res ${CMAKE_C_COMPILER}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/lngkit/make_text_table.py ${LNGKIT_RES})
# Without the program's portable code, which whoever links the kit brings
# (the tool, the native tests, or the probe core of the Wine tests).
add_library(lngkit_core STATIC ${CMAKE_SOURCE_DIR}/tools/lngkit/kit.cpp ${LNGKIT_TABLE})
target_include_directories(lngkit_core PUBLIC ${CMAKE_SOURCE_DIR}/tools/lngkit ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(lngkit_core PUBLIC tool_support)
add_executable(lngkit ${CMAKE_SOURCE_DIR}/tools/lngkit/main.cpp)
target_link_libraries(lngkit PRIVATE lngkit_core tool_portable)
set_target_properties(lngkit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
