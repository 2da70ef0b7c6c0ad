# cmake -DFOLDER=<system folder> -DSTAMP=<file> -P CheckLayerBoundary.cmake
#
# Fails, listing every offending line, when a source or header under FOLDER includes a header
# of a library under the layer (SDL, OpenGL, EGL, GTK, GDK, GLib, X11, OpenAL, Vorbis) or a file
# outside FOLDER by a relative path ("../"). Writes STAMP when the folder is clean.
set(library "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL|GL/|GLES|EGL/|KHR/|gtk/|gdk/|glib|X11/|AL/|vorbis/)")
set(relative "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*\\.\\./[^\"]*)\"")
file(GLOB_RECURSE files ${FOLDER}/*.h ${FOLDER}/*.hpp ${FOLDER}/*.inl ${FOLDER}/*.c ${FOLDER}/*.cpp)
list(SORT files)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "${library}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${file}: ${line}")
  endforeach()
  file(STRINGS ${file} lines REGEX "${relative}")
  get_filename_component(here ${file} DIRECTORY)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "${relative}.*" "\\1" included "${line}")
    get_filename_component(target ${here}/${included} ABSOLUTE)
    string(FIND "${target}" "${FOLDER}/" inside)
    if(NOT inside EQUAL 0)
      string(STRIP "${line}" line)
      string(APPEND found "\n  ${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The system's folders include only the layer's headers (windows.h, d3d8.h, "
    "d3dx8.h and their own); these lines include a library under the layer or a file outside "
    "their folder:${found}")
endif()
file(WRITE ${STAMP} "")
