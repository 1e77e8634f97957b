# Warnings, sanitizers and fuzzing coverage, applied to every target of ours.
if(ZEMTAL_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEMTAL_BUILD_FUZZERS needs clang and its libFuzzer (the fuzz preset uses them)")
  endif()
  # libFuzzer steers by the coverage of everything the fuzzers run, the library included; only
  # the fuzzers link its main (fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(ZEMTAL_SANITIZE OR ZEMTAL_BUILD_FUZZERS)
  # No "null" check: Qt hands null QPrivateSignal references to every private-signal slot
  # (QCoro connects to QProcess's), and AddressSanitizer already stops real null reads.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=null -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang 14's check of the type behind a function pointer can't be emitted in several of our
    # files ("Cannot represent a difference across sections"); the sanitizers go on without it.
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

function(zemtal_set_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${ZEMTAL_WARNINGS_AS_ERRORS}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
      $<$<BOOL:${ZEMTAL_WARNINGS_AS_ERRORS}>:-Werror>)
  endif()
endfunction()
