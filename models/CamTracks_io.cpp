// CamTracks: "Data/Cam_Tracks.evd" and its text form, read and written.
//
// Binary, little-endian, packed: i32 track count; per track u16 point count, 2 bytes not read
// (written 0), the bytes closed, objectTrack and stationaryCamera (1 = set); per point x, y, z,
// a byte hasTarget (1 = a target x, y, z follows), speed, pause. The text form holds the same
// values as tokens in the same order, flags as 1 or 0.
#include <memory>

#include "CamTracks.h"
#include "FieldSources.h"

namespace {

// A point without a target keeps the target its slot held.
template <typename Fields>
bool ReadPoint(Fields& in, TrackPoint* point) {
  return in.Vec3(&point->position) && in.Flag(&point->hasTarget) &&
         (point->hasTarget == 0 || in.Vec3(&point->target)) && in.Float(&point->speed) && in.Float(&point->pause);
}

// Points past the track's capacity are read and the track is marked for dropping.
template <typename Fields>
bool ReadTrack(Fields& in, CamTrack* track, bool* tooLong) {
  int32_t points = 0;
  if (!in.ShortCount(&points) || !in.Flag(&track->closed) || !in.Flag(&track->objectTrack) ||
      !in.Flag(&track->stationaryCamera))
    return false;
  *tooLong = points > kMaxTrackPoints;
  TrackPoint spare;
  for (int32_t p = 0; p < points; ++p)
    if (!ReadPoint(in, p < kMaxTrackPoints ? &track->points[p] : &spare)) return false;
  track->pointCount = static_cast<uint16_t>(*tooLong ? 0 : points);
  return true;
}

bool SamePlace(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A track the follower could not follow: no whole segment, or a segment of no length (its four
// points in one place, or a length that is not a positive number), which would divide by
// zero or never be left.
bool Followable(const CamTrack& track) {
  const int segments = (track.pointCount - 1) / 3;
  if (track.pointCount < 4) return false;
  for (int s = 0; s < segments; ++s) {
    D3DXVECTOR3 P[4];
    SegmentControlPoints(track, s, P);
    if (SamePlace(P[0], P[1]) && SamePlace(P[0], P[2]) && SamePlace(P[0], P[3])) return false;
    const float length = SegmentArcLength(track, s);
    if (!(length > 0.0f) || length > 3.0e38f) return false;
  }
  return true;
}

// Tracks past the capacity are not read.
template <typename Fields>
bool ReadTracks(Fields& in, CamTrack* tracks, int32_t* count) {
  int32_t fileCount = 0;
  if (!in.Int(&fileCount) || fileCount < 0) return false;
  *count = fileCount < kMaxTracks ? fileCount : kMaxTracks;
  for (int32_t t = 0; t < *count; ++t) {
    bool tooLong = false;
    if (!ReadTrack(in, &tracks[t], &tooLong)) return false;
    if (tooLong || !Followable(tracks[t])) tracks[t].pointCount = 0;  // keeps its index, has no points
  }
  return true;
}

void WriteTrack(ByteWriter& out, const CamTrack& track) {
  out.I32(track.pointCount);  // as 32 bits: the two bytes after the count are 0
  out.U8(track.closed != 0);
  out.U8(track.objectTrack != 0);
  out.U8(track.stationaryCamera != 0);
  for (int p = 0; p < track.pointCount; ++p) {
    const TrackPoint& point = track.points[p];
    out.Vec3(point.position);
    out.U8(point.hasTarget != 0);
    if (point.hasTarget != 0) out.Vec3(point.target);
    out.Float(point.speed);
    out.Float(point.pause);
  }
}

void WriteTrackText(TextWriter& out, const CamTrack& track) {
  out.Int(track.pointCount).Line();
  out.Int(track.closed != 0).Line();
  out.Int(track.objectTrack != 0).Line();
  out.Int(track.stationaryCamera != 0).Line();
  for (int p = 0; p < track.pointCount; ++p) {
    const TrackPoint& point = track.points[p];
    out.Vec3(point.position).Line();
    out.Int(point.hasTarget != 0).Line();
    if (point.hasTarget != 0) out.Vec3(point.target).Line();
    out.Float(point.speed).Line();
    out.Float(point.pause).Line();
  }
}

// Reads every track into a copy, and only when all of it reads takes the copy and rebuilds the
// strips.
template <typename Fields>
HRESULT ReadInto(CamTracks& self, Fields& source) {
  auto parsed = std::make_unique<CamTrack[]>(kMaxTracks);
  for (int t = 0; t < kMaxTracks; ++t) parsed[t] = self.tracks[t];
  int32_t count = 0;
  if (!ReadTracks(source, parsed.get(), &count)) return E_FAIL;
  for (int t = 0; t < count; ++t) {
    self.tracks[t] = parsed[t];
    CamTrack& track = self.tracks[t];
    if (track.pointCount == 0) track.segmentCount = 0;
    if (track.pointCount >= 1) track.vertexBufferId = kNoBuffer;
  }
  self.trackCount = count;
  for (int t = 0; t < count; ++t) {
    self.currentTrack = t;
    self.RebuildCurrentTrack();
  }
  self.currentTrack = 0;
  return 0;
}

}  // namespace

HRESULT CamTracks::Load(IDirect3DDevice8*, const char* path, uint8_t* buffer, uint32_t size) {
  LoaderInput input(path, buffer, size);
  if (!input.ok()) return E_FAIL;
  BinaryFields source{input.Reader()};
  return ReadInto(*this, source);
}

HRESULT CamTracks::LoadText(const char* path) {
  std::vector<uint8_t> text;
  if (!ReadDataFile(path, &text)) return E_FAIL;
  TextFields source{TextReader(text)};
  return ReadInto(*this, source);
}

HRESULT CamTracks::Save(const char* path) const {
  ByteWriter out;
  out.I32(trackCount);
  for (int t = 0; t < trackCount && t < kMaxTracks; ++t) WriteTrack(out, tracks[t]);
  return WriteWholeFile(path, out.bytes.data(), out.bytes.size()) ? 0 : E_FAIL;
}

HRESULT CamTracks::SaveText(const char* path) const {
  TextWriter out;
  out.Int(trackCount).Line();
  for (int t = 0; t < trackCount && t < kMaxTracks; ++t) WriteTrackText(out, tracks[t]);
  return WriteWholeFile(path, out.text.data(), out.text.size()) ? 0 : E_FAIL;
}
