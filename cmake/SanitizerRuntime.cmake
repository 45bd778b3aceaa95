# REELVISTA_SANITIZER_RUNTIME: the shared AddressSanitizer runtime our sanitized programs
# use, for preloading into tools that are not built with it (gst-launch-1.0, gst-inspect-1.0).
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Clang links its runtime statically unless told otherwise; the shared one, as with GCC,
  # lets GStreamer's tools load our sanitized plugin with the runtime preloaded.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
    OUTPUT_VARIABLE runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
  add_link_options(-shared-libsan "LINKER:-rpath,${runtime_dir}")
  set(REELVISTA_SANITIZER_RUNTIME "${runtime_dir}/libclang_rt.asan-x86_64.so")
else()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE REELVISTA_SANITIZER_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT EXISTS "${REELVISTA_SANITIZER_RUNTIME}")
  message(FATAL_ERROR "No shared sanitizer runtime at ${REELVISTA_SANITIZER_RUNTIME}")
endif()

# Every executable of the tree carries the sanitizers' settings and the suppressions of
# scripts/lsan.supp (see cmake/SanitizerDefaults.cpp.in).
file(READ ${PROJECT_SOURCE_DIR}/scripts/lsan.supp REELVISTA_LSAN_SUPPRESSIONS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp.in
  ${PROJECT_BINARY_DIR}/SanitizerDefaults.cpp @ONLY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/scripts/lsan.supp)

function(reelvista_add_sanitizer_defaults directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/SanitizerDefaults.cpp)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    reelvista_add_sanitizer_defaults(${subdirectory})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
  CALL reelvista_add_sanitizer_defaults ${PROJECT_SOURCE_DIR})

# The sanitized tree's test programs run through this launcher (see the script).
set(REELVISTA_TEST_LAUNCHER ${PROJECT_SOURCE_DIR}/scripts/rerun-after-tracer-failure.sh)
