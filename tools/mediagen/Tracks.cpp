#include "Tracks.h"

#include <cstddef>

#include "Valley.h"

namespace mediagen {
namespace {

using scenefiles::Track;
using scenefiles::TrackPoint;
using scenefiles::Vec3;

struct Knot {
  Vec3 at;
  float speed;      // world units per 100 ms
  bool looks = false;
  Vec3 look = {};   // where the camera looks while it flies the segment that starts here
};

Knot K(float x, float y, float z, float speed) { return {{x, y, z}, speed}; }
Knot L(float x, float y, float z, float speed, Vec3 look) { return {{x, y, z}, speed, true, look}; }

Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 AddScaled(Vec3 a, Vec3 b, float k) { return {a.x + b.x * k, a.y + b.y * k, a.z + b.z * k}; }

// Knots joined by cubic segments whose handles lie a third of the way along the Catmull-Rom
// tangent (half the difference of the neighbouring knots), so the curve is smooth through every
// knot. A closed track comes back to its first knot, which it repeats as its last point.
Track Join(const std::vector<Knot>& knots, bool closed) {
  const int n = int(knots.size());
  auto knot = [&](int i) -> const Knot& { return knots[size_t(closed ? (i % n + n) % n : i)]; };
  auto tangent = [&](int i) {
    if (!closed && i == 0) return Sub(knots[1].at, knots[0].at);
    if (!closed && i == n - 1) return Sub(knots[size_t(n - 1)].at, knots[size_t(n - 2)].at);
    return AddScaled(Vec3{}, Sub(knot(i + 1).at, knot(i - 1).at), 0.5f);
  };
  Track track;
  track.closed = closed;
  const int segments = closed ? n : n - 1;
  for (int i = 0; i <= segments; ++i) {
    const Knot& k = knot(i);
    TrackPoint p;
    p.position = k.at;
    p.speed = k.speed;
    p.hasTarget = k.looks;
    p.target = k.look;
    track.points.push_back(p);
    if (i == segments) break;
    TrackPoint out, in;
    out.position = AddScaled(k.at, tangent(i), 1.0f / 3);
    in.position = AddScaled(knot(i + 1).at, tangent(i + 1), -1.0f / 3);
    track.points.push_back(out);
    track.points.push_back(in);
  }
  return track;
}

// A camera flight: the camera rides the curve, looking along it or at a knot's look-at point.
Track Flight(std::vector<Knot> knots) { return Join(knots, false); }

// A stationary shot: the camera stands at `stand` and turns to watch a point travelling the curve.
Track Watch(Vec3 stand, std::vector<Knot> knots) {
  for (Knot& k : knots) k.looks = true, k.look = stand;
  Track track = Join(knots, false);
  track.stationaryCamera = true;
  return track;
}

// A closed loop the birds of one flock fly round.
Track Loop(std::vector<Knot> knots) {
  Track track = Join(knots, true);
  track.objectTrack = true;
  return track;
}

// The ride of a bird the camera watches from `stand` (every knot names it: the camera stands on
// the look-at point of the knot that starts the bird's current segment).
Track Ride(Vec3 stand, std::vector<Knot> knots) {
  for (Knot& k : knots) k.looks = true, k.look = stand;
  Track track = Join(knots, false);
  track.objectTrack = true;
  return track;
}

const Vec3 kBell = valley::kBell;
const Vec3 kBoat = valley::kBoat;

}  // namespace

std::vector<Track> LayOutTracks() {
  std::vector<Track> tracks;
  // 0: low along the lake from the south end, northwards, the village on the left.
  tracks.push_back(Flight({K(40, 24, -1550, 5), K(-30, 26, -1000, 5), K(20, 30, -450, 5), K(-60, 36, 150, 4.5f)}));
  // 1: along the western shore past the bluff, looking at the belfry, then on towards the harbour.
  tracks.push_back(Flight({L(-380, 215, -700, 3.5f, kBell), L(-400, 225, -330, 3.5f, kBell), L(-410, 230, -60, 3.5f, kBell),
                           K(-430, 215, 220, 3.5f), K(-400, 190, 480, 3.5f)}));
  // 2: round the church tower, the bell in the middle of the picture.
  tracks.push_back(Flight({L(-400, 240, -240, 2.5f, kBell), L(-410, 250, -10, 2.5f, kBell), L(-540, 265, 90, 2.5f, kBell),
                           L(-700, 300, 70, 2.5f, kBell), L(-800, 320, -20, 2.5f, kBell)}));
  // 3: low over the water towards the sun, the flare in the picture.
  tracks.push_back(Flight({K(-400, 16, 760, 4), K(-170, 15, 620, 4), K(80, 16, 480, 4), K(320, 18, 350, 3.5f), K(380, 24, 150, 3)}));
  // 4: stationary at the end of the jetty, turning from the boat across the lake towards the sun.
  tracks.push_back(Watch({-372, 22, 95}, {K(-298, 30, 913, 5), K(0, 50, 700, 6), K(300, 70, 300, 6), K(430, 90, -250, 6),
                                          K(380, 100, -700, 5)}));
  // 5: stationary on the harbour meadow, watching a point climb from the jetty to the belfry and on.
  tracks.push_back(Watch({-720, 120, 420}, {K(-440, 20, 95, 3), K(-520, 120, 0, 3), K(-585, 232, -107, 3),
                                            K(-560, 200, -350, 3), K(-500, 120, -600, 3)}));
  // 6: a climb up the eastern slope to the ridge, looking back across the valley to the village.
  const Vec3 village = {-620, 150, -60};
  tracks.push_back(Flight({L(560, 50, -250, 3, village), L(760, 150, -180, 3.5f, village), L(980, 300, -120, 3.5f, village),
                           L(1180, 470, -60, 3, village)}));
  // 7: a high glide down the valley, looking ahead and down on the water.
  tracks.push_back(Flight({L(-120, 330, 1700, 6, {-40, 0, 300}), L(-40, 320, 1000, 6, {20, 0, -400}),
                           L(40, 310, 300, 6, {0, 0, -1100}), L(0, 300, -400, 6, {-80, 0, -1800})}));
  // 8: round the boat, low over the water on its eastern side, two boat lengths off so that the
  // whole boat and its oars stay in the picture.
  tracks.push_back(Flight({L(-299, 50, 643, 3.2f, kBoat), L(-65, 40, 778, 3.2f, kBoat), L(-65, 34, 1048, 3.2f, kBoat),
                           L(-299, 40, 1183, 3.2f, kBoat), L(-472, 55, 1120, 3.2f, kBoat)}));
  // 9: along the eastern shore, the forest passing on the right.
  tracks.push_back(Flight({K(380, 70, -1250, 5), K(390, 80, -800, 5), K(360, 85, -300, 5), K(380, 80, 200, 5),
                           K(330, 90, 600, 5)}));
  // 10: a high glide towards the sun at the end of the day, looking a little above the far
  // hills so that the sun and its flare are in the picture.
  const Vec3 sunward = {2500, 700, -1500};
  tracks.push_back(Flight({L(-250, 270, 700, 5, sunward), L(0, 250, 200, 5, sunward), L(250, 230, -300, 5, sunward),
                           L(420, 210, -750, 5, sunward)}));
  // 11: from over the northern shore out over the water, the whole lake ahead.
  tracks.push_back(Flight({K(40, 120, 2150, 4), K(20, 80, 1850, 4), K(-20, 40, 1450, 4.5f), K(-40, 30, 900, 5)}));
  // 12: in from the southern end, turning towards the village.
  tracks.push_back(Flight({K(130, 130, -2000, 4), K(110, 70, -1680, 4), K(-100, 45, -1200, 4.5f), K(-300, 60, -750, 4)}));
  // 13: across the lake to the eastern forest, then along it, rising; from the middle of the
  // lake on it looks up the eastern shore to the northern end, not into the slope ahead.
  const Vec3 northShore = {250, 80, 1700};
  tracks.push_back(Flight({K(-380, 28, 460, 4), L(0, 26, 500, 4, northShore), L(330, 40, 600, 4, northShore),
                           L(380, 90, 950, 4, northShore), K(300, 140, 1300, 4)}));
  // 14: a drift over the western meadows down to the harbour.
  tracks.push_back(Flight({K(-800, 210, 900, 3), K(-760, 190, 650, 3), K(-680, 170, 420, 3), K(-520, 130, 220, 3),
                           K(-380, 90, 80, 3)}));
  // 15: a wide arc over the middle of the lake, where the birds circle.
  tracks.push_back(Flight({K(-250, 110, -150, 4.5f), K(150, 120, 0, 4.5f), K(250, 140, 450, 4.5f), K(0, 150, 800, 4.5f),
                           K(-300, 140, 650, 4.5f)}));
  // 16: stationary on the eastern shore, watching along the western shore from the southern
  // hamlet past the bluff to the harbour.
  tracks.push_back(Watch({470, 45, -150}, {K(-640, 90, -600, 5), K(-560, 140, -300, 5), K(-585, 232, -107, 5),
                                           K(-560, 80, 150, 5), K(-560, 60, 450, 5)}));
  // 17: up from the water by the jetty, turning back to look at the village.
  tracks.push_back(Flight({K(-240, 16, -40, 3), L(-220, 30, 180, 3, village), L(-230, 90, 420, 3, village),
                           L(-300, 150, 620, 3, village)}));
  // 18: from beside the belfry down over the harbour to the boat.
  tracks.push_back(Flight({K(-470, 260, -220, 4), K(-430, 200, 120, 4), L(-380, 110, 450, 4, kBoat), L(-340, 50, 720, 3, kBoat)}));
  // 19: stationary high on the western hill, watching a point travel the length of the lake.
  tracks.push_back(Watch({-1050, 340, -160}, {K(-200, 60, 900, 8), K(0, 60, 200, 8), K(150, 60, -500, 8), K(250, 60, -1200, 8)}));
  // 20: low through the eastern bay, along the trees.
  tracks.push_back(Flight({K(150, 20, 300, 3.5f), K(380, 24, 600, 3.5f), K(420, 30, 900, 3.5f), K(250, 40, 1150, 3.5f)}));

  // The four flocks' loops: over the village, the middle of the lake, the eastern ridge and the
  // northern meadows, at different heights and speeds.
  tracks.push_back(Loop({K(-650, 380, -320, 3.5f), K(-400, 370, -60, 3.5f), K(-560, 390, 220, 3.5f), K(-860, 400, 40, 3.5f)}));
  tracks.push_back(Loop({K(0, 150, -300, 4.5f), K(280, 160, 200, 4.5f), K(20, 170, 700, 4.5f), K(-260, 150, 250, 4.5f)}));
  tracks.push_back(Loop({K(900, 520, -900, 3), K(1150, 540, -500, 3), K(950, 560, -150, 3), K(750, 520, -550, 3)}));
  tracks.push_back(Loop({K(-200, 230, 1300, 4), K(150, 240, 1550, 4), K(-50, 250, 1850, 4), K(-420, 235, 1650, 4)}));

  // The watched rides: a bird down the western shore to the church, seen from the harbour; and
  // one skimming the water past the eastern shore.
  tracks.push_back(Ride({-470, 60, 330}, {K(-250, 170, 1000, 6), K(-380, 150, 650, 6), K(-480, 160, 300, 5),
                                          K(-520, 260, 30, 5), K(-560, 380, -260, 5)}));
  tracks.push_back(Ride({480, 50, -420}, {K(-200, 60, -1300, 6), K(200, 35, -800, 6), K(390, 40, -460, 5),
                                          K(200, 80, -100, 6), K(-150, 140, 300, 6)}));
  return tracks;
}

const char* ShotDescription(int track) {
  static const char* const kShots[kCameraTrackCount] = {
      "low along the lake from the south end, northwards, the village on the left",
      "along the western shore past the bluff, the belfry in view",
      "round the church tower with the bell swinging",
      "low over the water towards the sun, with the lens flare",
      "still on the jetty's end, turning from the boat across the lake to the sun",
      "still on the harbour meadow, watching up the bluff to the belfry",
      "climbing the eastern slope to the ridge, looking back at the village",
      "a high glide down the valley, looking down on the water",
      "round the boat, low over the water",
      "along the eastern shore, the forest passing",
      "a high glide towards the sun",
      "from the northern shore out over the whole lake",
      "in from the southern end, turning towards the village",
      "across the lake to the eastern forest, rising along it",
      "a drift over the western meadows down to the harbour",
      "a wide arc over the middle of the lake and its birds",
      "still on the eastern shore, panning along the village across the water",
      "up from the water by the jetty, looking back at the village",
      "from beside the belfry down over the harbour to the boat",
      "still high on the western hill, watching down the lake",
      "low through the eastern bay along the trees",
  };
  return track >= 0 && track < kCameraTrackCount ? kShots[track] : "";
}

}  // namespace mediagen
