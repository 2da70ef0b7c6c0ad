// Leaks that LeakSanitizer should not report in programs of the layer: libraries that keep
// allocations for the life of the process and are never shut down. D-Bus is started by SDL's
// X11 driver (the layer never calls SDL_Quit while windows may exist); GTK, with fontconfig,
// GLib and Pango, stays initialised once a message box has been shown.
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
         "leak:libpangoft2-1.0.so\n";
}
#endif
