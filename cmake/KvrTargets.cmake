# Build helpers shared by every folder of the tree.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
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

# kvr_library(<target> [PUBLIC deps...] [PRIVATE deps...])
# A static library of the .cpp files of the calling folder (not its subfolders),
# with the repository root as include root and an alias kvr::<name without "kvr_">.
function(kvr_library target)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE kvr_build_flags ${ARG_PRIVATE})
  string(REGEX REPLACE "^kvr_" "" alias ${target})
  add_library(kvr::${alias} ALIAS ${target})
endfunction()

# kvr_test(<target> LIBS libs...)
# One GoogleTest executable of the .cpp files of the calling test folder. Every test
# runs with its own Wine-style prefix under the build tree, never the user's home,
# and with the offscreen Qt platform.
function(kvr_test target)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} kvr_build_flags GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT
      "WINEPREFIX=${CMAKE_BINARY_DIR}/test-prefix/${target};QT_QPA_PLATFORM=offscreen;KVR_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()
