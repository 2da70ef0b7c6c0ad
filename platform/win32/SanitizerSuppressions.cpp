// Leaks that LeakSanitizer should not report in programs of the layer: libraries under SDL
// that keep process-lifetime allocations (D-Bus, which SDL's X11 driver starts) and are never
// shut down, because the layer never calls SDL_Quit while windows may still exist.
#if defined(__SANITIZE_ADDRESS__)
#define FENMARROW_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FENMARROW_LSAN 1
#endif
#endif

#ifdef FENMARROW_LSAN
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif
