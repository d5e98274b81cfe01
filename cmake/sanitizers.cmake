# Instrumented builds. CUETOOLS_SANITIZE names the sanitizers that every target
# is built with; CUETOOLS_FUZZ adds the libFuzzer targets of fuzz/ (clang only).
set(CUETOOLS_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined")
option(CUETOOLS_FUZZ "Build the libFuzzer targets in fuzz/" OFF)

if(CUETOOLS_SANITIZE)
  # No recovery: the first finding ends the process, so the test that met it fails.
  add_compile_options(-fsanitize=${CUETOOLS_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${CUETOOLS_SANITIZE})
endif()

if(CUETOOLS_FUZZ)
  # The libraries get the coverage hooks; only the targets in fuzz/ link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
