// Sanitizer settings of every program of the layer.
//
// Leaks that LeakSanitizer should not report: libraries that keep allocations for the life of
// the process and are never shut down. D-Bus is started by SDL's X11 driver (the layer never
// calls SDL_Quit while windows may exist); GTK, with fontconfig, GLib and Pango, stays
// initialised once a message box has been shown; the GL driver, which the layer keeps loaded.
// SDL2 and X11 themselves are not listed: what they keep stays reachable from their own state,
// headless and under an X server, so a report through them is a leak of ours (the layer's
// windows, events and displays are made through them). Should one of their own functions ever
// leak, it is named here by function, never the whole library.
#if defined(__SANITIZE_ADDRESS__)
#define FENMARROW_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FENMARROW_LSAN 1
#endif
#endif

#ifdef FENMARROW_LSAN
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libfontconfig.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libEGL_mesa\n"
         "leak:libGLX_mesa\n"
         "leak:swrast_dri\n"
         "leak:libgallium\n"
         "leak:libLLVM\n"
         "leak:libglapi\n"
         "leak:libdrm\n";
}

// The sanitizer runtime of this compiler can take a dynamic TLS block of a library loaded at run
// time (the GL driver's) for one of an old C library, and its leak check then crashes at exit
// on the bogus range. Without the __tls_get_addr interception the check still scans static TLS,
// stacks and globals.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
