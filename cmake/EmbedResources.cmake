# EmbedResources.cmake - links a resource script's bitmaps and icons into Linux programs as a C++ table.
#
# korvane_embed_resources(<target> <rcfile> [TYPES BITMAP|ICON...]) links the
# table of the script's resources of those types (default: all) into target.
# The table is written at build time by the rc_embed tool (built here), which
# re-runs whenever the script, a header it includes or a file it names
# changes; a missing or malformed file fails the build.

# The functions read nothing of the scope that includes this file or calls
# them: the tool and the registry are targets (korvane_resources is the
# platform's), and the tables go to the calling directory's build folder.
add_executable(rc_embed ${CMAKE_CURRENT_LIST_DIR}/../platform/src/resources/tools/rc_embed.cpp)
korvane_warnings(rc_embed)
if(EMSCRIPTEN)
  # Run by node at build time: it must see the real files, not a virtual file system.
  target_link_options(rc_embed PRIVATE -sNODERAWFS=1)
endif()

# The OBJECT library holding rcfile's table of the given types, made once per configure.
function(_korvane_resource_table rcfile types outVar)
  string(MD5 key "${rcfile};${types}")
  string(SUBSTRING "${key}" 0 8 key)
  string(JOIN "_" suffix ${types})
  string(TOLOWER "${suffix}" suffix)
  set(library korvane_resources_${suffix}_${key})
  if(NOT TARGET ${library})
    get_filename_component(stem "${rcfile}" NAME_WE)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${stem}_${suffix}_${key}.cpp)
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/generated)  # Ninja makes it, make does not
    add_custom_command(OUTPUT ${out}
      COMMAND rc_embed ${rcfile} ${out} ${out}.d ${types}
      DEPENDS rc_embed ${rcfile}
      DEPFILE ${out}.d
      COMMENT "Embedding ${types} of ${stem}.rc"
      VERBATIM)
    add_library(${library} OBJECT ${out})
    # The table registers itself with the registry: its header now, its code when linked.
    target_link_libraries(${library} PUBLIC korvane_resources)
  endif()
  set(${outVar} ${library} PARENT_SCOPE)
endfunction()

function(korvane_embed_resources target rcfile)
  cmake_parse_arguments(PARSE_ARGV 2 EMBED "" "" "TYPES")
  if(NOT EMBED_TYPES)
    set(EMBED_TYPES BITMAP ICON)
  endif()
  get_filename_component(rcfile "${rcfile}" ABSOLUTE)
  _korvane_resource_table("${rcfile}" "${EMBED_TYPES}" library)
  # Linked as objects, not an archive, so the table's static registrar is always kept.
  target_link_libraries(${target} PRIVATE ${library})
endfunction()
