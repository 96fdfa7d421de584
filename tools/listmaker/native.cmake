# listmaker, built natively.
include(${CMAKE_SOURCE_DIR}/tools/listmaker/listmaker.cmake)
