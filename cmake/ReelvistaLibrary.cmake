# reelvista_library(NAME [DEPS ...]): one static library built from the .cpp/.h files
# of the calling folder (not its subfolders), with the repo root on the include path.
function(reelvista_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # A folder whose code has not been written yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# reelvista_test(NAME [SHARDS N] [TOGETHER FILTER] [DEPS ...]): one GoogleTest executable from
# the calling folder's .cpp files. The normal tree registers it with CTest test by test, each in
# a process of its own. The sanitized tree runs it in a few processes, each taking a share of its
# tests: under the sanitizers every process start costs about a second (the runtime unwinds the
# stack of each of the many allocations Qt, fontconfig and GStreamer make while they start),
# which test-by-test processes paid over eight hundred times. The tests that the GoogleTest
# filter TOGETHER selects run apart from the others, all in one process (CTest test
# NAME/together), so that what they share is made once: the database server that the server
# library's tests start, for one.
function(reelvista_test name)
  cmake_parse_arguments(ARG "" "SHARDS;TOGETHER" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} reelvista_testsupport GTest::gtest GTest::gmock)
  set(others "")
  if(ARG_TOGETHER)
    set(others "-${ARG_TOGETHER}")
    add_test(NAME ${name}/together
      COMMAND ${REELVISTA_TEST_LAUNCHER} $<TARGET_FILE:${name}> --gtest_filter=${ARG_TOGETHER})
    set_tests_properties(${name}/together PROPERTIES TIMEOUT 900)
  endif()
  if(REELVISTA_SANITIZE)
    reelvista_sharded_test(${name} SHARDS ${ARG_SHARDS} FILTER "${others}")
  elseif(ARG_TOGETHER)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      TEST_FILTER "${others}"
      PROPERTIES TIMEOUT 120)
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES TIMEOUT 120)
  endif()
endfunction()

# reelvista_sharded_test(NAME [SHARDS N] [FILTER F]): the executable's tests (those of the
# GoogleTest filter F, when given) in N processes (2 unless told), each running every Nth test,
# as CTest tests NAME/1 … NAME/N.
function(reelvista_sharded_test name)
  cmake_parse_arguments(ARG "" "SHARDS;FILTER" "" ${ARGN})
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 2)
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    add_test(NAME ${name}/${number} COMMAND ${REELVISTA_TEST_LAUNCHER} $<TARGET_FILE:${name}>)
    set_tests_properties(${name}/${number} PROPERTIES
      TIMEOUT 900
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    if(ARG_FILTER)
      set_property(TEST ${name}/${number} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=${ARG_FILTER}")
    endif()
  endforeach()
endfunction()
