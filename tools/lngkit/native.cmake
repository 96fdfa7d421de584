# lngkit, built natively.
include(${CMAKE_SOURCE_DIR}/tools/lngkit/kit.cmake)

# The sample translation files of lang/ are the kit's templates; this target
# makes them again from the resources (native_lngkit_tests fails while a
# committed one is stale). They stay committed: the Windows build, which
# cannot run the native kit, ships the English one.
add_custom_target(lang_samples
  COMMAND lngkit samples ${CMAKE_SOURCE_DIR}/lang
  COMMENT "Making the sample translation files of lang/ from the resources")
