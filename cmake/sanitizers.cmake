# Instrumented builds. SRTKIT_SANITIZE names the sanitizers that every target
# is built with; SRTKIT_FUZZ adds the libFuzzer targets of fuzz/ (clang only).
set(SRTKIT_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address,undefined")
option(SRTKIT_FUZZ "Build the libFuzzer targets in fuzz/" OFF)

if(SRTKIT_SANITIZE)
  # No recovery: the first finding ends the process, so the test that met it fails.
  add_compile_options(-fsanitize=${SRTKIT_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${SRTKIT_SANITIZE})
endif()

if(SRTKIT_FUZZ)
  # The libraries get the coverage hooks; only the targets in fuzz/ link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
