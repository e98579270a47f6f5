# Build helpers shared by every folder of the tree.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers are only cached when ccache may ignore their time stamps.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
endif()

add_library(kvr_build_flags INTERFACE)
target_compile_options(kvr_build_flags INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(KVR_SANITIZE)
  target_compile_options(kvr_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kvr_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(KVR_TSAN)
  target_compile_options(kvr_build_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kvr_build_flags INTERFACE -fsanitize=thread)
endif()

# kvr_library(<target> [SUBFOLDERS folders...] [PUBLIC deps...] [PRIVATE deps...])
# A static library of the .cpp files of the calling folder and of the named
# subfolders (not of any other subfolder: those are libraries of their own), with
# the repository root as include root and an alias kvr::<name without "kvr_">.
function(kvr_library target)
  cmake_parse_arguments(ARG "" "" "SUBFOLDERS;PUBLIC;PRIVATE" ${ARGN})
  set(source_patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(header_patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(sub IN LISTS ARG_SUBFOLDERS)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
      message(FATAL_ERROR "${target}: subfolder ${sub} does not exist")
    endif()
    list(APPEND source_patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    list(APPEND header_patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${source_patterns})
  file(GLOB headers CONFIGURE_DEPENDS ${header_patterns})
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE kvr_build_flags ${ARG_PRIVATE})
  string(REGEX REPLACE "^kvr_" "" alias ${target})
  add_library(kvr::${alias} ALIAS ${target})
endfunction()

# kvr_test(<target> LIBS libs...)
# One GoogleTest executable of the .cpp files of the calling test folder. It runs with
# its own Wine-style prefix under the build tree, never the user's home, and with the
# offscreen Qt platform.
function(kvr_test target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} kvr_build_flags GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # Test code is mostly assertion macros: unoptimised it compiles in half the time, and
  # the code under test keeps its own optimisation level. The test framework's headers
  # are parsed once per target.
  target_compile_options(${target} PRIVATE -O0)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <functional> <map> <memory> <string> <vector>)
  # One test entry per executable: starting a sanitized executable once per test case
  # would cost more than the tests themselves. Run a single case with --gtest_filter.
  add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${target} PROPERTIES ENVIRONMENT
    "WINEPREFIX=${CMAKE_BINARY_DIR}/test-prefix/${target};QT_QPA_PLATFORM=offscreen;KVR_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
