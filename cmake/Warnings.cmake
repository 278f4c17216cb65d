# Warnings.cmake - our own code compiles warning-free; KORVANE_WERROR (CI) makes warnings errors.
#
# Off by default, so that a newer compiler's new warnings do not stop
# ./play.sh; CI turns it on, so nothing that warns lands.
# The environment's KORVANE_WERROR gives the default, so one export in CI
# reaches every build it configures.
if(DEFINED ENV{KORVANE_WERROR})
  set(_korvane_werror_default $ENV{KORVANE_WERROR})
else()
  set(_korvane_werror_default OFF)
endif()
option(KORVANE_WERROR "Treat compiler warnings in our own code as errors" ${_korvane_werror_default})

function(korvane_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${KORVANE_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
      $<$<BOOL:${KORVANE_WERROR}>:-Werror>)
  endif()
endfunction()
