# The system's folders (resources, framework, models, scene, sound, config, app) are written
# against the layer's Windows-shaped headers only. The libraries under the layer are linked
# PRIVATE inside it, so their include paths never reach a system folder; a header that sits in
# /usr/include (GL/gl.h, X11/Xlib.h, SDL2/SDL.h) would still compile, so every target of a
# system folder also depends on a scan of that folder that fails the build, naming the file and
# the include, when one of them is included, or when a relative path ("../") reaches a file
# outside the folder.

set(FENMARROW_BOUNDARY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/CheckLayerBoundary.cmake)

# The targets defined in a folder and in the folders it adds.
function(fenmarrow_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    fenmarrow_targets_under(${child} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# fenmarrow_check_layer_boundary(<folder>...)
# For each folder present: the scan, as a dependency of every target that folder defines.
function(fenmarrow_check_layer_boundary)
  foreach(dir IN LISTS ARGN)
    set(source_dir ${CMAKE_SOURCE_DIR}/${dir})
    if(NOT EXISTS ${source_dir}/CMakeLists.txt)
      continue()
    endif()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
      ${source_dir}/*.h ${source_dir}/*.hpp ${source_dir}/*.inl ${source_dir}/*.c ${source_dir}/*.cpp)
    set(stamp ${CMAKE_BINARY_DIR}/layer-boundary/${dir}.stamp)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DFOLDER=${source_dir} -DSTAMP=${stamp} -P ${FENMARROW_BOUNDARY_SCRIPT}
      DEPENDS ${files} ${FENMARROW_BOUNDARY_SCRIPT}
      COMMENT "Checking that ${dir}/ includes only the layer's headers"
      VERBATIM)
    add_custom_target(layer_boundary_${dir} DEPENDS ${stamp})
    fenmarrow_targets_under(${source_dir} targets)
    foreach(target IN LISTS targets)
      if(NOT target STREQUAL layer_boundary_${dir})
        add_dependencies(${target} layer_boundary_${dir})
      endif()
    endforeach()
  endforeach()
endfunction()
