# listmaker, built natively; its test links the maker's library.
include(${CMAKE_SOURCE_DIR}/tools/listmaker/listmaker.cmake)
if(TARGET listmaker_test)
  target_link_libraries(listmaker_test PRIVATE listmaker_core)
endif()
