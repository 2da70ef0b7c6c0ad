# cmake -DFOLDER=<system folder> -DSTAMP=<file> -P CheckLayerBoundary.cmake
#
# Fails, listing every offending line, when a source or header under FOLDER includes a header
# of a library under the layer (SDL, OpenGL, EGL, GTK, GDK, GLib, X11, OpenAL, Vorbis) or climbs
# out of its folder with "../". Writes STAMP when the folder is clean.
set(forbidden "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL|GL/|GLES|EGL/|KHR/|gtk/|gdk/|glib|X11/|AL/|vorbis/|\\.\\./)")
file(GLOB_RECURSE files ${FOLDER}/*.h ${FOLDER}/*.hpp ${FOLDER}/*.inl ${FOLDER}/*.c ${FOLDER}/*.cpp)
list(SORT files)
set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "${forbidden}")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${file}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "The system's folders include only the layer's headers (windows.h, d3d8.h, "
    "d3dx8.h and their own); these lines include a library under the layer or climb out of "
    "their folder:${found}")
endif()
file(WRITE ${STAMP} "")
