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
