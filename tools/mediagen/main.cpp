// mediagen: draws the media that cannot sensibly be written by hand, deterministically.
//
//   mediagen OUTDIR
//
// writes into OUTDIR (which must exist):
//   archive452/Digits/digit_0.JPG ... digit_P.JPG   the 15 clock glyphs, 64 x 64
//   loading_497.jpg (512 x 512), loading_493.tga (256 x 128), loading_494/495/496.tga (1 x 1)
//   preview_432.bmp, config_434.bmp (190 x 144), about_437.bmp (70 x 70), saver_224.ico (32 x 32)
//
//   mediagen --sounds OUTDIR        music_468.ogg, effect_475.ogg, bell_476.wav, ambient_477.ogg
//   mediagen --sound-seeds OUTDIR   short sound files for the fuzz targets
//   mediagen models ARCHIVEDIR      the models of archive 453 with their textures, into
//                                   ARCHIVEDIR/Models and ARCHIVEDIR/texture (ModelMedia.h)
//   mediagen landscape ARCHIVEDIR   the landscape of archive 453: data files, terrain, sky,
//                                   trees, grass, sun, water and the village (Archive453.h)
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "Archive453.h"
#include "Glyphs.h"
#include "ImageFiles.h"
#include "ModelMedia.h"
#include "Pictures.h"
#include "Sounds.h"

namespace {

using namespace mediagen;

constexpr int kJpegQuality = 92;

bool MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  std::fprintf(stderr, "mediagen: cannot create '%s'\n", path.c_str());
  return false;
}

bool WriteGlyphs(const std::string& out) {
  const std::string folder = out + "/archive452/Digits";
  if (!MakeDir(out + "/archive452") || !MakeDir(folder)) return false;
  for (int index = 0; index < 15; ++index)
    if (!WriteJpeg(folder + "/" + GlyphFileName(index), DrawGlyph(index), kJpegQuality)) return false;
  return true;
}

bool WritePictures(const std::string& out) {
  return WriteJpeg(out + "/loading_497.jpg", DrawLandscape(512, 512), kJpegQuality) &&
         WriteTga(out + "/loading_493.tga", DrawLoadingPanel()) &&
         WriteTga(out + "/loading_494.tga", DrawInvisiblePixel()) &&
         WriteTga(out + "/loading_495.tga", DrawInvisiblePixel()) &&
         WriteTga(out + "/loading_496.tga", DrawInvisiblePixel()) &&
         WriteBmp(out + "/preview_432.bmp", DrawLandscape(152, 112)) &&
         WriteBmp(out + "/config_434.bmp", DrawLandscape(190, 144)) &&
         WriteBmp(out + "/about_437.bmp", DrawLandscape(70, 70)) && WriteIco(out + "/saver_224.ico", DrawIcon());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "models") return WriteModelMedia(argv[2]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "landscape") return WriteArchive453(argv[2]) ? 0 : 1;
  const std::string mode = argc == 3 ? argv[1] : "";
  if (argc != 2 && mode != "--sounds" && mode != "--sound-seeds") {
    std::fprintf(stderr, "usage: mediagen [--sounds | --sound-seeds] OUTDIR | mediagen models|landscape ARCHIVEDIR\n");
    return 2;
  }
  const std::string out = argv[argc - 1];
  if (!MakeDir(out)) return 1;
  if (mode == "--sounds") return WriteSounds(out) ? 0 : 1;
  if (mode == "--sound-seeds") return WriteSoundSeeds(out) ? 0 : 1;
  return WriteGlyphs(out) && WritePictures(out) ? 0 : 1;
}
