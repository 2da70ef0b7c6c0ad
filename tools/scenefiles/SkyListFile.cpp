#include "SkyListFile.h"

#include <algorithm>
#include <cmath>

#include "ByteIo.h"

namespace scenefiles {

std::vector<uint8_t> WriteSkyList(const std::vector<SkyFaces>& skies) {
  ByteWriter out;
  out.I32(int32_t(skies.size()));
  for (const SkyFaces& faces : skies)
    for (const std::string& name : faces) out.CString(name);
  return out.Take();
}

bool ReadSkyList(const std::vector<uint8_t>& bytes, std::vector<SkyFaces>* skies, std::string* error) {
  ByteReader in(bytes);
  skies->clear();
  const int32_t count = in.I32();
  // A sky takes at least six bytes, so a count beyond that is broken data, not a big list.
  if (in.Ok() && (count < 0 || uint64_t(count) * 6 > in.Remaining())) in.Fail("sky count " + std::to_string(count));
  for (int32_t i = 0; in.Ok() && i < count; ++i) {
    SkyFaces faces;
    for (std::string& name : faces) name = in.CString(kMaxSkyNameLength);
    skies->push_back(faces);
  }
  in.ExpectEnd();
  if (!in.Ok()) *error = "SkyBox.esb: " + in.Error();
  return in.Ok();
}

namespace {
constexpr float kLo = 0.0025f, kHi = 0.9975f;
}  // namespace

// The faces' corners, as the box's vertices give them: face 0 (z = +1000) runs from u lo at
// x = +1000 to hi at x = -1000, face 1 (z = -1000) from x = -1000 to +1000, face 2 (x = -1000)
// from z = +1000 to -1000, face 3 (x = +1000) from z = -1000 to +1000, all with v lo at the top;
// the top (4) has u along z from -1000 and v along x from -1000; the bottom (5) u along x from
// -1000 and v along z from +1000.
SkyTexel SkyTexelAt(Vec3 d) {
  const float kx = std::fabs(d.x) > 1e-9f ? 1000 / std::fabs(d.x) : 1e30f;
  const float ky = std::fabs(d.y) > 1e-9f ? 750 / std::fabs(d.y) : 1e30f;
  const float kz = std::fabs(d.z) > 1e-9f ? 1000 / std::fabs(d.z) : 1e30f;
  const float k = std::min({kx, ky, kz});
  const Vec3 p = {d.x * k, d.y * k, d.z * k};
  SkyTexel t;
  float fu, fv;
  if (k == kz) {
    t.face = d.z > 0 ? 0 : 1;
    fu = d.z > 0 ? (1000 - p.x) / 2000 : (p.x + 1000) / 2000;
    fv = (750 - p.y) / 1500;
  } else if (k == kx) {
    t.face = d.x < 0 ? 2 : 3;
    fu = d.x < 0 ? (1000 - p.z) / 2000 : (p.z + 1000) / 2000;
    fv = (750 - p.y) / 1500;
  } else if (d.y > 0) {
    t.face = 4;
    fu = (p.z + 1000) / 2000;
    fv = (p.x + 1000) / 2000;
  } else {
    t.face = 5;
    fu = (p.x + 1000) / 2000;
    fv = (1000 - p.z) / 2000;
  }
  t.u = kLo + fu * (kHi - kLo);
  t.v = kLo + fv * (kHi - kLo);
  return t;
}

Vec3 SkyDirectionAt(int face, float u, float v) {
  const float fu = (u - kLo) / (kHi - kLo), fv = (v - kLo) / (kHi - kLo);
  const float across = 2000 * fu, down = 1500 * fv;
  Vec3 p;
  switch (face) {
    case 0: p = {1000 - across, 750 - down, 1000}; break;
    case 1: p = {-1000 + across, 750 - down, -1000}; break;
    case 2: p = {-1000, 750 - down, 1000 - across}; break;
    case 3: p = {1000, 750 - down, -1000 + across}; break;
    case 4: p = {-1000 + 2000 * fv, 750, -1000 + across}; break;
    default: p = {-1000 + across, -750, 1000 - 2000 * fv}; break;
  }
  const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  return {p.x / length, p.y / length, p.z / length};
}

}  // namespace scenefiles
