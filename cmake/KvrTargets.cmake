# Build helpers shared by every folder of the tree.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers are only cached when ccache may ignore their time stamps.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
endif()

add_library(kvr_build_flags INTERFACE)
target_compile_options(kvr_build_flags INTERFACE -Wall -Wextra -Wno-unused-parameter)
# A class may hide its base's overloads on purpose (a checked clone(CheckedCopy) beside the
# shared body's clone()): clang's -Wall warns of that, g++'s does not.
target_compile_options(kvr_build_flags INTERFACE $<$<CXX_COMPILER_ID:Clang>:-Wno-overloaded-virtual>)
# The test presets turn every warning into an error: the tree has none, and keeps none.
option(KVR_WERROR "Treat compiler warnings as errors" OFF)
if(KVR_WERROR)
  target_compile_options(kvr_build_flags INTERFACE -Werror)
endif()
if(KVR_SANITIZE)
  target_compile_options(kvr_build_flags INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(kvr_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(KVR_FUZZ)
  # Coverage for libFuzzer in every library; only the fuzz targets link its driver.
  target_compile_options(kvr_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(KVR_TSAN)
  target_compile_options(kvr_build_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kvr_build_flags INTERFACE -fsanitize=thread)
endif()

# lld links the large sanitized test programs in about a third of the time of the default
# linker (scripts/setup installs it); without it the default linker does the same work.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld KVR_HAVE_LLD)
if(KVR_HAVE_LLD)
  target_link_options(kvr_build_flags INTERFACE -fuse-ld=lld)
endif()

# Whether the build carries debug information (a -g option other than -g0 in the flags of
# its build type): 1 or 0, for the tests of what only that information can give, such as
# the source lines of a stack trace.
string(TOUPPER "${CMAKE_BUILD_TYPE}" kvr_build_type)
set(kvr_flags " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${kvr_build_type}} ")
string(REGEX MATCHALL " -g[^ ]*" kvr_debug_options "${kvr_flags}")
set(KVR_DEBUG_INFO 0)
foreach(option IN LISTS kvr_debug_options)
  # The last -g option wins, as for the compiler.
  if(option MATCHES "^ -g0$")
    set(KVR_DEBUG_INFO 0)
  elseif(option MATCHES "^ -g([1-3]|gdb[0-3]?|dwarf(-[2-5])?)?$")
    set(KVR_DEBUG_INFO 1)
  endif()
endforeach()

# The standard headers nearly every source file of the libraries parses.
set(KVR_LIBRARY_PRECOMPILED
  <algorithm> <array> <atomic> <cstdint> <functional> <map> <memory> <mutex> <optional>
  <string> <string_view> <utility> <vector>)

# kvr_precompile_headers(<target> headers...)
# Precompiles the headers for <target>, once for all targets of the same headers and
# flags: a precompiled header is some 60 to 120 MB and seconds of compiling per target,
# and the test programs and most libraries have one list and one set of flags. The
# first target of a list and flag set gets a target of its own, kvr_pch_<n>, that
# compiles only the precompiled header, with that target's flags; the others reuse it. Flags the compiler checks when it loads a precompiled header make
# the key: the target's own compile options (set in its folder after kvr_library, such
# as -ffp-contract=off) and position-independent code (which Qt's targets ask for).
# Include folders and definitions that no listed header reads may differ: g++ and clang
# accept them, and they refuse an unfit header (-Winvalid-pch is an error where warnings
# are), so a mismatch fails the build instead of going by unseen. The key is made at the end of the
# target's folder, when its flags are complete.
function(kvr_precompile_headers target)
  set_property(TARGET ${target} PROPERTY KVR_PRECOMPILE ${ARGN})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL kvr_share_precompiled_headers ${target})")
endfunction()

# Whether <target> is compiled as position-independent code: by its own property, or
# by what a target it uses asks of its users (Qt asks for -fPIC).
function(kvr_position_independent target out)
  set(pic OFF)
  get_target_property(own ${target} POSITION_INDEPENDENT_CODE)
  if(own)
    set(pic ON)
  endif()
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  while(pending AND NOT pic)
    list(POP_FRONT pending item)
    if(NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND pending ${aliased})
      continue()
    endif()
    get_target_property(interface_pic ${item} INTERFACE_POSITION_INDEPENDENT_CODE)
    get_target_property(options ${item} INTERFACE_COMPILE_OPTIONS)
    if(interface_pic OR "-fPIC" IN_LIST options OR "-fpic" IN_LIST options)
      set(pic ON)
    endif()
    # Only what reaches the compiler: private link dependencies ($<LINK_ONLY:...>) and
    # other expressions do not.
    get_target_property(uses ${item} INTERFACE_LINK_LIBRARIES)
    if(uses)
      list(FILTER uses EXCLUDE REGEX "^\\$<")
      list(APPEND pending ${uses})
    endif()
  endwhile()
  set(${out} ${pic} PARENT_SCOPE)
endfunction()

function(kvr_share_precompiled_headers target)
  get_target_property(headers ${target} KVR_PRECOMPILE)
  get_target_property(options ${target} COMPILE_OPTIONS)
  kvr_position_independent(${target} pic)
  string(MD5 key "${headers}|${options}|${pic}")
  get_property(keys GLOBAL PROPERTY KVR_PRECOMPILED_KEYS)
  list(FIND keys ${key} index)
  if(index EQUAL -1)
    list(LENGTH keys index)
    set_property(GLOBAL APPEND PROPERTY KVR_PRECOMPILED_KEYS ${key})
    set(pch kvr_pch_${index})
    # The target's compile flags with what its dependencies add to them, but not the
    # dependencies themselves: the header is built first, not after the libraries the
    # target links. (The folders of imported targets such as Qt's come as -I instead of
    # -isystem; no listed header is found there.) Its one source file is nothing but the
    # precompiled header.
    add_library(${pch} STATIC ${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeaders.cpp)
    foreach(property IN ITEMS INCLUDE_DIRECTORIES COMPILE_OPTIONS)
      set_property(TARGET ${pch} PROPERTY ${property} "$<TARGET_PROPERTY:${target},${property}>")
    endforeach()
    # g++ refuses a header built with a definition that a target using it lacks. The
    # framework's own definitions (KVR_...) and Qt's module definitions (QT_...) differ
    # from target to target and no precompiled header reads them: the header is built
    # without them (a header that did read one would be refused, not used wrongly).
    set_property(TARGET ${pch} PROPERTY COMPILE_DEFINITIONS
                 "$<FILTER:$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>,EXCLUDE,^(KVR_|QT_)>")
    set_property(TARGET ${pch} PROPERTY POSITION_INDEPENDENT_CODE ${pic})
    target_precompile_headers(${pch} PRIVATE ${headers})
  endif()
  set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM kvr_pch_${index})
endfunction()

# kvr_library(<target> [SOURCES files...] [SUBFOLDERS folders...]
#             [USES libraries...] [USES_PRIVATE libraries...]
#             [PUBLIC deps...] [PRIVATE deps...] [PRECOMPILE headers...])
# A static library of the .cpp files of the calling folder and of the named
# subfolders (not of any other subfolder: those are libraries of their own), or of
# the files named by SOURCES, with the repository root as include root and an alias
# kvr::<name without "kvr_">.
# USES and USES_PRIVATE are the one list of the framework libraries this library may
# use, by their short names (core, base, os_oswin32, ...): USES for those its headers
# show, USES_PRIVATE for those only its sources need. The library links exactly these,
# and scripts/check-layers reads the same lists to hold every include of the tree
# against them. PUBLIC and PRIVATE name the other dependencies (Qt, zlib, system
# libraries), never a framework library.
# A library of several sources parses the common standard headers, and the headers
# named by PRECOMPILE, once instead of in every source (kvr_precompile_headers: once for
# all libraries of the same list and flags).
function(kvr_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;SUBFOLDERS;USES;USES_PRIVATE;PUBLIC;PRIVATE;PRECOMPILE" ${ARGN})
  foreach(dep IN LISTS ARG_PUBLIC ARG_PRIVATE)
    if(dep MATCHES "^kvr(::|_)")
      message(FATAL_ERROR "${target}: name the framework library ${dep} in USES or USES_PRIVATE")
    endif()
  endforeach()
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
    set(headers "")
  else()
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
  endif()
  list(TRANSFORM ARG_USES PREPEND kvr:: OUTPUT_VARIABLE uses)
  list(TRANSFORM ARG_USES_PRIVATE PREPEND kvr:: OUTPUT_VARIABLE uses_private)
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${uses} ${ARG_PUBLIC} PRIVATE kvr_build_flags ${uses_private} ${ARG_PRIVATE})
  # The production code states every override and builds nothing before main (test code
  # is made of static registrations, and keeps to the common warnings).
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:Clang>:-Wsuggest-override -Wglobal-constructors>)
  # Batches of sources share the work of the templates and inline functions they use;
  # the helpers of one source file are therefore named apart from those of the others
  # of its library.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${KVR_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources source_count)
  if(source_count GREATER_EQUAL 4)
    kvr_precompile_headers(${target} ${KVR_LIBRARY_PRECOMPILED} ${ARG_PRECOMPILE})
  endif()
  string(REGEX REPLACE "^kvr_" "" alias ${target})
  add_library(kvr::${alias} ALIAS ${target})
endfunction()

# kvr_test(<target> [SUBFOLDERS folders...] LIBS libs...)
# One GoogleTest executable of the .cpp files of the calling test folder and of the
# named subfolders (those mirror the subfolders of a library built as one). Its main
# (tests/support/TestMain.cpp) gives the run a fresh Wine-style prefix in a temporary
# folder, never the user's home, the offscreen Qt platform and KVR_TEST_DATA (the
# folder tests/data), so that CTest and a direct start of the executable run the same
# way. The CTest entry carries the test folder as its label: `ctest -L kvr/base` runs the tests of kvr/base and its folders,
# `ctest -R kvr_base_data` those of one folder.
function(kvr_test target)
  cmake_parse_arguments(ARG "" "" "SUBFOLDERS;LIBS" ${ARGN})
  set(source_patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(sub IN LISTS ARG_SUBFOLDERS)
    if(NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
      message(FATAL_ERROR "${target}: subfolder ${sub} does not exist")
    endif()
    list(APPEND source_patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${source_patterns})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} kvr_build_flags kvr_test_main GTest::gtest GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # Test code is mostly assertion macros: unoptimised it compiles in half the time, and
  # the code under test keeps its own optimisation level. The test framework's headers
  # are parsed once for all test programs.
  target_compile_options(${target} PRIVATE -O0)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${KVR_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
  # In a batch a test file is an included file, where g++ warns about every fixture in an
  # anonymous namespace that a test case derives from, as it would in a header.
  if(KVR_UNITY_BUILD)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  kvr_precompile_headers(${target}
    <gtest/gtest.h> <gmock/gmock.h> <functional> <map> <memory> <string> <vector>)
  # One test entry per executable (or a few shards): starting a sanitized executable once per test case
  # would cost more than the tests themselves. Run a single case with --gtest_filter.
  # The slow cases of the executable (KVR_SLOW_CASES_<target>, tests/TestEntries.cmake) run
  # as an entry of their own labelled "slow", so that `ctest -LE slow` leaves them out.
  # An executable with KVR_TEST_SHARDS_<target> set runs its other cases as that many
  # entries "<executable>_<n>", each a GoogleTest shard, so that no one of them holds
  # the run up.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  set(filter "")
  if(DEFINED KVR_SLOW_CASES_${target})
    list(JOIN KVR_SLOW_CASES_${target} ":" slow)
    set(filter --gtest_filter=-${slow})
    add_test(NAME ${target}_slow COMMAND ${target} --gtest_brief=1 --gtest_filter=${slow})
    # A high cost starts the slow entries first, so that a run on few processors does not
    # end with one of them alone (CTest learns the real costs from later runs).
    set_tests_properties(${target}_slow PROPERTIES LABELS "${folder};slow" COST 1000)
  endif()
  if(DEFINED KVR_TEST_SHARDS_${target})
    math(EXPR last "${KVR_TEST_SHARDS_${target}} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${target}_${shard} COMMAND ${target} --gtest_brief=1 ${filter})
      set_tests_properties(${target}_${shard} PROPERTIES LABELS "${folder}"
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${KVR_TEST_SHARDS_${target}};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 ${filter})
    set_tests_properties(${target} PROPERTIES LABELS "${folder}")
  endif()
endfunction()

# The main function of every test executable.
function(kvr_test_main)
  if(NOT TARGET kvr_test_main)
    add_library(kvr_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
    target_include_directories(kvr_test_main PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(kvr_test_main PRIVATE kvr_build_flags GTest::gtest)
    target_compile_definitions(kvr_test_main PRIVATE KVR_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  endif()
endfunction()

# kvr_embed_files(<target> TABLE <identifier> [NAMESPACE <ns>] [DEFLATE] [BASE <folder>]
#                 FILES files...)
# Compiles the files into <target> as a table of kvr::util::EmbeddedFile records
# (kvr::util::EmbeddedFileTable <ns>::<identifier>), named by their paths below BASE
# or by their file names, stored or, with DEFLATE, as raw deflate data.
function(kvr_embed_files target)
  cmake_parse_arguments(ARG "DEFLATE" "TABLE;NAMESPACE;BASE" "FILES" ${ARGN})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${ARG_TABLE}.cpp)
  set(options --output ${output} --table ${ARG_TABLE})
  if(ARG_NAMESPACE)
    list(APPEND options --namespace ${ARG_NAMESPACE})
  endif()
  if(ARG_DEFLATE)
    list(APPEND options --deflate)
  endif()
  if(ARG_BASE)
    list(APPEND options --base ${ARG_BASE})
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/embed-files ${options} ${ARG_FILES}
    DEPENDS ${ARG_FILES} ${PROJECT_SOURCE_DIR}/scripts/embed-files
    COMMENT "Embedding the files of table ${ARG_TABLE}"
    VERBATIM)
  # A table is data alone: nothing in it to share with a batch of other sources.
  set_source_files_properties(${output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${output})
endfunction()
