# lngkit, built natively.
include(${CMAKE_SOURCE_DIR}/tools/lngkit/kit.cmake)
