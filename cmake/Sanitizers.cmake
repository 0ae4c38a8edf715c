# AddressSanitizer and UndefinedBehaviorSanitizer over everything the project
# builds, failing at the first report; with BANYAN_FUZZ, libFuzzer's coverage
# too (only the fuzz targets link its main).
if(NOT (BANYAN_SANITIZE OR BANYAN_FUZZ))
  return()
endif()
set(sanitizers address,undefined)
if(BANYAN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BANYAN_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
add_compile_options(-fsanitize=${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer)
# Tests that only measure (long statistical runs, address-space limits) say
# so to themselves, under either compiler.
add_compile_definitions(BANYAN_SANITIZED)
add_link_options(-fsanitize=${sanitizers})
