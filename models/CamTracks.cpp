// CamTracks: the segments' arc lengths, the tracks' line strips and the editor's drawing.
#include "CamTracks.h"

#include "BufferManager.h"
#include "MathUtils.h"
#include "TextureManager.h"

namespace {

// These 50 samples, with five vertices before them and three after, make up the 58 of
// kCurveVerticesPerSegment. WriteSegmentVertices also relies on the count in its divisor 49 and in
// the end handle's indices 55 to 57, so all of these change together.
constexpr int kCurveSamples = 50;  // points of the drawn curve per segment
constexpr DWORD kHandleColour = 0xffffff00, kTargetColour = 0xffff0000, kCurveColour = 0xffffffff;
constexpr DWORD kSelectedAmbient = 0xffff00ff, kHandleAmbient = 0xff00ffff;

LitVertex LineVertex(const D3DXVECTOR3& p, DWORD colour) {
  LitVertex v{};
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
  v.colour = colour;
  return v;
}

// The 58 vertices of segment s: the start knot's handle, its target line, the curve from P0 to
// P3, and the end knot's handle.
void WriteSegmentVertices(const CamTrack& track, int s, LitVertex* v) {
  D3DXVECTOR3 P[4];
  SegmentControlPoints(track, s, P);
  const TrackPoint& knot = track.points[3 * s];
  const DWORD targetColour = knot.hasTarget != 0 ? kTargetColour : kHandleColour;
  // The whole track is one line strip, so each side line is drawn out and back: P0, P1, P0,
  // target, P0, then the curve. The segment ends on P3, where the next one starts, so the joining
  // line has no length.
  v[0] = LineVertex(P[0], kHandleColour);
  v[1] = LineVertex(P[1], kHandleColour);
  v[2] = LineVertex(P[0], kHandleColour);
  // Without a target the line collapses onto P0, which keeps the vertex count per segment fixed.
  v[3] = LineVertex(knot.hasTarget != 0 ? knot.target : P[0], targetColour);
  v[4] = LineVertex(P[0], targetColour);
  for (int k = 0; k < kCurveSamples; ++k) {
    // The parameter runs downwards: k = 0 gives 1 at the start knot, k = 49 gives 0 at the end
    // knot.
    const D3DXVECTOR3 p = BezierPoint(1.0f - static_cast<float>(k) / 49.0f, P);
    v[5 + k] = LineVertex(p, kCurveColour);
    v[5 + k].nx = p.x;  // the samples carry their position as their normal too
    v[5 + k].ny = p.y;
    v[5 + k].nz = p.z;
  }
  v[55] = LineVertex(P[3], kHandleColour);
  v[56] = LineVertex(P[2], kHandleColour);
  v[57] = LineVertex(P[3], kHandleColour);
}

}  // namespace

void SegmentControlPoints(const CamTrack& track, int s, D3DXVECTOR3 points[4]) {
  // Neighbouring segments share a knot: segment 0 reads points 0 to 3, segment 1 points 3 to 6.
  // There is no range check, so the caller must pass a segment whose four points exist.
  for (int i = 0; i < 4; ++i) points[i] = track.points[3 * s + i].position;
}

float SegmentArcLength(const CamTrack& track, int s) {
  D3DXVECTOR3 P[4];
  SegmentControlPoints(track, s, P);
  // The follower's walk repeats these sums chord by chord: keep both in this order, in float.
  float length = 0.0f;
  D3DXVECTOR3 previous = BezierPoint(1.0f, P);
  for (int k = 1; k <= kArcChords; ++k) {
    const D3DXVECTOR3 p = BezierPoint(1.0f - static_cast<float>(k) / static_cast<float>(kArcChords), P);
    length += Vec3Length(D3DXVECTOR3(p.x - previous.x, p.y - previous.y, p.z - previous.z));
    previous = p;
  }
  return length;
}

CamTracks::CamTracks() = default;

const CamTrack* CamTracks::Current() const {
  // The limit is the array's capacity, not trackCount, so this only guarantees that the slot can
  // be indexed.
  return currentTrack >= 0 && currentTrack < kMaxTracks ? &tracks[currentTrack] : nullptr;
}

bool CamTracks::Followable(int track) const {
  if (track < 0 || track >= trackCount || track >= kMaxTracks) return false;
  const CamTrack& t = tracks[track];
  // The stored segmentCount is checked against the points present: 7 points allow at most 2
  // segments, and an emptied track allows none.
  return t.segmentCount >= 1 && t.segmentCount <= (t.pointCount - 1) / 3;
}

void CamTracks::RebuildCurrentTrack() {
  if (Current() == nullptr) return;
  CamTrack& track = tracks[currentTrack];
  if (track.pointCount < 2) return;
  // Integer division drops an unfinished segment: 4 to 6 points give 1, 7 give 2. It is set first
  // because the buffer size and BuildCurveVertices both depend on it.
  track.segmentCount = (track.pointCount - 1) / 3;
  // No segment, no strip: a buffer of no vertices cannot be made.
  if (track.segmentCount > 0)
    g_bufferManager.CreateVertexBuffer(&track.vertexBufferId, kLitVertexFvf,
                                       static_cast<UINT>(track.segmentCount * kCurveVerticesPerSegment));
  BuildCurveVertices();
}

void CamTracks::BuildCurveVertices() {
  if (Current() == nullptr) return;
  CamTrack& track = tracks[currentTrack];
  if (track.pointCount < 2) return;
  auto* v = static_cast<LitVertex*>(g_bufferManager.LockVertexBuffer(track.vertexBufferId));
  // A strip made for fewer segments is not written past (a lock succeeds only for a real id).
  const bool fits = v != nullptr && g_bufferManager.vertexBuffers[track.vertexBufferId].bytes >=
                                        static_cast<UINT>(track.segmentCount) * kCurveVerticesPerSegment *
                                            sizeof(LitVertex);
  for (int s = 0; s < track.segmentCount; ++s) {
    if (fits) WriteSegmentVertices(track, s, v + s * kCurveVerticesPerSegment);
    // Lengths are computed even when the strip could not be locked or is too small, since
    // following a track needs them without any drawing.
    track.segmentLength[s] = SegmentArcLength(track, s);
  }
  // This tests v rather than fits, because a buffer that is too small has still been locked.
  if (v != nullptr) g_bufferManager.UnlockVertexBuffer(track.vertexBufferId);
}

void CamTracks::RenderTrack(IDirect3DDevice8* device) {
  if (device == nullptr || Current() == nullptr) return;
  CamTrack& track = tracks[currentTrack];
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  if (highlightTrack != 0) {
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, kSelectedAmbient);
  }
  if (track.pointCount > 1 && track.segmentCount > 0) {
    device->SetVertexShader(kLitVertexFvf);
    device->SetTexture(0, nullptr);
    g_bufferManager.BindVertexBuffer(0, track.vertexBufferId);
    // A strip has one line fewer than its vertices: 2 segments give 116 vertices and 115 lines.
    device->DrawPrimitive(D3DPT_LINESTRIP, 0, static_cast<UINT>(track.segmentCount * kCurveVerticesPerSegment - 1));
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  if (drawPoints == 0) return;
  const int last = track.closed != 0 ? track.pointCount - 1 : track.pointCount;  // a loop's last is its first
  for (int i = 0; i < last; ++i) {
    const D3DXVECTOR3& p = track.points[i].position;
    marker.SetPosition(p.x, p.y, p.z);
    // Selection is tested before the knot test, so a selected knot gets the axes too.
    if (i == track.selectedPoint) {
      device->SetRenderState(D3DRS_LIGHTING, TRUE);
      device->SetRenderState(D3DRS_AMBIENT, kSelectedAmbient);
      marker.showAxes = 1;
      marker.highlightedAxis = highlightedAxis;
      marker.Render(device);
      device->SetRenderState(D3DRS_LIGHTING, FALSE);
      // One marker model serves every point, so the axes are switched off again before the next
      // one is drawn.
      marker.showAxes = 0;
    } else if (i % 3 == 0) {
      marker.Render(device);
    } else {
      device->SetRenderState(D3DRS_LIGHTING, TRUE);
      device->SetRenderState(D3DRS_AMBIENT, kHandleAmbient);
      marker.Render(device);
      device->SetRenderState(D3DRS_LIGHTING, FALSE);
    }
  }
}
