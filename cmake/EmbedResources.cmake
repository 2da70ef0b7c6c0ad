# fenmarrow_embed_resources(<target> SCRIPT <file.rc> [SEARCH <dir>...] [DEPENDS <target-or-file>...])
#
# Compiles a resource script with `mediatool rc` into an object library <target> that defines
# the executable's resource table. Link it into any executable that reads resources; the table
# is constant data, so it is ready before any static constructor runs.
function(fenmarrow_embed_resources target)
  cmake_parse_arguments(ARG "" "SCRIPT" "SEARCH;DEPENDS" ${ARGN})
  set(out_s ${CMAKE_CURRENT_BINARY_DIR}/${target}.S)
  set(out_cpp ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  set(depfile ${CMAKE_CURRENT_BINARY_DIR}/${target}.d)
  set(search_args "")
  foreach(dir IN LISTS ARG_SEARCH)
    list(APPEND search_args -I ${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${out_s} ${out_cpp}
    COMMAND mediatool rc ${ARG_SCRIPT} ${search_args} --asm ${out_s} --table ${out_cpp} --depfile ${depfile}
    DEPENDS mediatool ${ARG_SCRIPT} ${ARG_DEPENDS}
    DEPFILE ${depfile}
    COMMENT "Compiling resources ${ARG_SCRIPT}"
    VERBATIM)
  add_library(${target} OBJECT ${out_s} ${out_cpp})
  target_link_libraries(${target} PUBLIC platform_win32 PRIVATE platform_win32_resource_table)
endfunction()
