// Linked into every d3d8 test program that makes a device.
// Under LeakSanitizer: what the system's GL driver keeps for the life of the process is not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libEGL_mesa\nleak:libGLX_mesa\nleak:swrast_dri\nleak:libgallium\nleak:libLLVM\nleak:libglapi\n"
         "leak:libdrm\nleak:libSDL2\nleak:libX11\nleak:libdbus\n";
}

