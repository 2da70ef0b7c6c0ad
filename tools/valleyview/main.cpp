// valleyview: check renders of the landscape mediagen writes, for people to look at while the
// saver cannot draw it yet.
//
//   valleyview FOLDER OUTDIR
//
// reads the archive-453 folder FOLDER (Data/, Models/, texture/) and writes into OUTDIR:
//   plan.png      top-down plan with layers, contours, water, trees, instances and tracks
//   tracks.png    every track's height against the ground below it
//   sky.png       the sky box as a panorama with the sun's direction marked
//   skycross.png  the sky box as a cube cross
//   textures.png  every texture on one sheet
//   views.jpg     rough pictures from two moments of each camera track
// and prints a line per track (length, time, least clearance above the ground). With TRACK:SHARE
// arguments it writes only view_TRACK_PERCENT.png, 800 x 600, from those moments of the tracks.
//
//   valleyview --tile OUT.png COLUMNS WIDTH PICTURE...
//
// lays pictures (PNG, JPEG, TGA, BMP) out on one sheet, numbered, each WIDTH pixels across;
// OUT ending in .jpg is written as JPEG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Views.h"

namespace {

using namespace valleyview;

// Where the camera stands and looks a little way into a camera track: on a flight it rides the
// curve looking along it or at the knot's look-at point; on a stationary shot it stands on the
// look-at point and watches the travelling point.
void ShotCamera(const scenefiles::Track& track, float share, scenefiles::Vec3* eye, scenefiles::Vec3* target) {
  const int segments = track.SegmentCount();
  const float at = share * float(segments);
  const int s = std::min(int(at), segments - 1);
  const float u = at - float(s);
  const scenefiles::Vec3 p = scenefiles::SegmentPoint(track, s, u);
  const scenefiles::TrackPoint& knot = track.points[size_t(3 * s)];
  if (track.stationaryCamera) {
    *eye = knot.target;
    *target = p;
  } else if (knot.hasTarget) {
    *eye = p;
    *target = knot.target;
  } else {
    *eye = p;
    *target = scenefiles::SegmentPoint(track, s, std::min(u + 0.05f, 1.0f));
    if (u + 0.05f > 1) {
      const scenefiles::Vec3 q = scenefiles::SegmentPoint(track, s, u - 0.05f);
      *target = {2 * p.x - q.x, 2 * p.y - q.y, 2 * p.z - q.z};
    }
  }
}

// A contact sheet of the camera tracks' views, two moments of each, four pictures to a row.
Image RenderShots(const Scene& scene, const std::string& out, bool* ok) {
  constexpr int kW = 320, kH = 240, kColumns = 4;
  std::vector<Image> shots;
  for (size_t t = 0; t < scene.tracks.size(); ++t) {
    const scenefiles::Track& track = scene.tracks[t];
    if (track.objectTrack || track.SegmentCount() == 0) continue;
    for (float share : {0.15f, 0.65f}) {
      scenefiles::Vec3 eye, target;
      ShotCamera(track, share, &eye, &target);
      Image view = RenderCameraView(scene, eye, target, kW, kH);
      view.Text(4, 4, std::to_string(t), {1, 1, 1, 1}, 2);
      shots.push_back(view);
    }
  }
  const int rows = (int(shots.size()) + kColumns - 1) / kColumns;
  Image sheet(kColumns * kW, std::max(rows, 1) * kH);
  for (size_t i = 0; i < shots.size(); ++i) sheet.Paste(shots[i], int(i % kColumns) * kW, int(i / kColumns) * kH);
  *ok = *ok && !out.empty();
  return sheet;
}

}  // namespace

// Lays pictures out in rows of `columns`, each scaled to `width` pixels across, numbered.
int Tile(int argc, char** argv) {
  const std::string out = argv[2];
  const int columns = std::max(std::atoi(argv[3]), 1), width = std::max(std::atoi(argv[4]), 16);
  std::vector<Image> pictures;
  for (int i = 5; i < argc; ++i) {
    Image picture = ReadPicture(argv[i]);
    if (picture.Empty()) {
      std::fprintf(stderr, "valleyview: cannot read '%s'\n", argv[i]);
      return 1;
    }
    pictures.push_back(picture);
  }
  if (pictures.empty()) return 1;
  const float scale = float(width) / float(pictures[0].Width());
  const int height = int(float(pictures[0].Height()) * scale);
  const int rows = (int(pictures.size()) + columns - 1) / columns;
  Image sheet(columns * (width + 4) + 4, rows * (height + 4) + 4, {0.08f, 0.08f, 0.08f, 1});
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int x = 4 + int(i % size_t(columns)) * (width + 4), y = 4 + int(i / size_t(columns)) * (height + 4);
    sheet.Paste(pictures[i], x, y, scale);
    sheet.Text(x + 6, y + 6, std::to_string(i + 1), {1, 1, 1, 1}, 2);
  }
  const bool jpeg = out.size() > 4 && out.substr(out.size() - 4) == ".jpg";
  return (jpeg ? WriteJpeg(out, sheet, 88) : WritePng(out, sheet)) ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc >= 6 && std::string(argv[1]) == "--tile") return Tile(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: valleyview FOLDER OUTDIR [TRACK:SHARE ...]\n");
    return 2;
  }
  Scene scene;
  std::string error;
  if (!LoadScene(argv[1], &scene, &error)) {
    std::fprintf(stderr, "valleyview: %s\n", error.c_str());
    return 1;
  }
  const std::string out = argv[2];
  // Close-ups: 800 x 600 from a track at a share of its way (0..1).
  if (argc > 3) {
    bool ok = true;
    for (int i = 3; i < argc; ++i) {
      int track = 0;
      float share = 0;
      if (std::sscanf(argv[i], "%d:%f", &track, &share) != 2 || track < 0 || size_t(track) >= scene.tracks.size()) continue;
      scenefiles::Vec3 eye, target;
      ShotCamera(scene.tracks[size_t(track)], share, &eye, &target);
      ok = ok && WritePng(out + "/view_" + std::to_string(track) + "_" + std::to_string(int(share * 100)) + ".png",
                          RenderCameraView(scene, eye, target, 800, 600));
    }
    return ok ? 0 : 1;
  }
  bool ok = WritePng(out + "/plan.png", RenderPlan(scene)) && WritePng(out + "/tracks.png", RenderTrackProfiles(scene));
  std::fputs(TrackReport(scene).c_str(), stdout);
  ok = ok && WritePng(out + "/sky.png", RenderSkyPanorama(scene)) && WritePng(out + "/skycross.png", RenderSkyCross(scene)) &&
       WritePng(out + "/textures.png", RenderTextureSheet(scene)) && WriteJpeg(out + "/views.jpg", RenderShots(scene, out, &ok), 88);
  if (!ok) std::fprintf(stderr, "valleyview: cannot write into '%s'\n", out.c_str());
  return ok ? 0 : 1;
}
