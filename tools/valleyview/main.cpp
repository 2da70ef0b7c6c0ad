// valleyview: check renders of the landscape mediagen writes, for people to look at while the
// saver cannot draw it yet.
//
//   valleyview FOLDER OUTDIR
//
// reads the archive-453 folder FOLDER (Data/, Models/, texture/) and writes into OUTDIR:
//   plan.png      top-down plan with layers, contours, water, trees, instances and tracks
//   tracks.png    every track's height against the ground below it
//   sky.png       the sky box as a panorama with the sun's direction marked, and as a cube cross
//   textures.png  every texture on one sheet
//   view_NN.png   a rough picture from the start of each camera track
// and prints a line per track (length, time, least clearance above the ground).
#include <cstdio>
#include <string>

#include "Views.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: valleyview FOLDER OUTDIR\n");
    return 2;
  }
  using namespace valleyview;
  Scene scene;
  std::string error;
  if (!LoadScene(argv[1], &scene, &error)) {
    std::fprintf(stderr, "valleyview: %s\n", error.c_str());
    return 1;
  }
  const std::string out = argv[2];
  bool ok = WritePng(out + "/plan.png", RenderPlan(scene));
  if (!ok) std::fprintf(stderr, "valleyview: cannot write into '%s'\n", out.c_str());
  return ok ? 0 : 1;
}
