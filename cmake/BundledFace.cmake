# BundledFace.cmake - the face the program carries for when no installed font serves: DejaVu Sans cut to Windows-1252.
#
# korvane_bundled_face(<var>) sets <var> to the path of that face in the build
# tree, with the rule that makes it in the calling directory, and the target
# korvane_bundled_face that depends on it. The web page preloads it as a
# file; the native program builds it into itself.

set(KORVANE_BUNDLED_FACE_SOURCE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf" CACHE FILEPATH
  "The face the program carries (fonts-dejavu-core)")

# The game draws only Windows-1252 text, so the face is cut to those
# characters (with their hinting), a twentieth of the file; fontTools
# (python3-fonttools) cuts it, and without it the whole face goes. The
# characters: ASCII, Latin-1 and the code page's 0x80..0x9F.
set(_KORVANE_CP1252 "U+0020-00FF,U+0152-0153,U+0160-0161,U+0178,U+017D-017E,U+0192,U+02C6,U+02DC,U+2013-2014,U+2018-201E,U+2020-2022,U+2026,U+2030,U+2039-203A,U+20AC,U+2122")

function(korvane_bundled_face out_var)
  set(face ${KORVANE_BUNDLED_FACE_SOURCE})
  foreach(python /usr/bin/python3 python3)
    execute_process(COMMAND ${python} -c "import fontTools.subset" RESULT_VARIABLE no_fonttools
      OUTPUT_QUIET ERROR_QUIET)
    if(no_fonttools EQUAL 0)
      set(face ${CMAKE_CURRENT_BINARY_DIR}/face-cp1252.ttf)
      add_custom_command(OUTPUT ${face}
        COMMAND ${python} -m fontTools.subset ${KORVANE_BUNDLED_FACE_SOURCE} --unicodes=${_KORVANE_CP1252}
                --hinting --notdef-outline --layout-features= --output-file=${face}
        DEPENDS ${KORVANE_BUNDLED_FACE_SOURCE}
        COMMENT "Cutting the carried face to Windows-1252"
        VERBATIM)
      break()
    endif()
  endforeach()
  if(face STREQUAL KORVANE_BUNDLED_FACE_SOURCE)
    message(STATUS "fontTools not found: the program carries the whole face")
  endif()
  if(NOT TARGET korvane_bundled_face)
    add_custom_target(korvane_bundled_face DEPENDS ${face})
  endif()
  set(${out_var} ${face} PARENT_SCOPE)
endfunction()
