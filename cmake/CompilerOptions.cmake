# Flags every target of the project gets.
#
# The system's float results are pinned down to the last bit in places, so the compiler may
# never fuse a multiply and an add, and fast-math stays off.
add_compile_options(-ffp-contract=off -fno-fast-math)
add_compile_options(-Wall -Wextra)
if(FENMARROW_WERROR)
  add_compile_options(-Werror)
endif()

if(FENMARROW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(FENMARROW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "FENMARROW_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every listed folder (or, with no list, every sub-folder) that has a CMakeLists.txt, so
# that a subsystem or a test group joins the build by existing.
function(fenmarrow_add_present_subdirectories)
  set(dirs ${ARGN})
  if(NOT dirs)
    file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    set(dirs ${children})
  endif()
  foreach(dir IN LISTS dirs)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
