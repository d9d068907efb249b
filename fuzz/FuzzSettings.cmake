# Included before any target exists when COFFERLY_FUZZ is on: every library the fuzz targets
# link must carry the same coverage and sanitizer instrumentation, so the flags are set for the
# whole tree here rather than per target.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR
    "COFFERLY_FUZZ needs clang: configure a fresh build directory with "
    "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ (or use scripts/run-fuzz)")
endif()
if(COFFERLY_SANITIZE OR COFFERLY_TSAN)
  message(FATAL_ERROR "COFFERLY_FUZZ brings its own sanitizers; turn COFFERLY_SANITIZE and "
                      "COFFERLY_TSAN off")
endif()

set(COFFERLY_FUZZ_SANITIZERS address,undefined)
add_compile_options(-fsanitize=fuzzer-no-link,${COFFERLY_FUZZ_SANITIZERS}
                    -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=${COFFERLY_FUZZ_SANITIZERS})
