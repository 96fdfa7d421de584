# lngkit, built natively; its test links the kit's library.
include(${CMAKE_SOURCE_DIR}/tools/lngkit/kit.cmake)
if(TARGET lngkit_test)
  target_link_libraries(lngkit_test PRIVATE lngkit_core)
  target_compile_definitions(lngkit_test PRIVATE MOLVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
