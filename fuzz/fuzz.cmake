# Included from the top-level CMakeLists: the libFuzzer targets, off by default (clang only).
option(QUILLET_FUZZ "Build the libFuzzer targets (needs clang; see fuzz/run)" OFF)
if(QUILLET_FUZZ)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${CMAKE_BINARY_DIR}/fuzz)
endif()
