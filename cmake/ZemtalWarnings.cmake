# Warnings and sanitizers, applied to every target of ours.
if(ZEMTAL_SANITIZE)
  # No "null" check: Qt hands null QPrivateSignal references to every private-signal slot
  # (QCoro connects to QProcess's), and AddressSanitizer already stops real null reads.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=null -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(zemtal_set_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${ZEMTAL_WARNINGS_AS_ERRORS}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
      $<$<BOOL:${ZEMTAL_WARNINGS_AS_ERRORS}>:-Werror>)
  endif()
endfunction()
