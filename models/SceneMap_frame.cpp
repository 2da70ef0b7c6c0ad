// SceneMap: the rides and clocks of every frame, and drawing the instances with their distance
// cut, fog range and sphere map.
#include <cmath>

#include "MathUtils.h"
#include "SceneMap.h"
#include "TextureManager.h"

namespace {

constexpr float kRideTurnRate = 10.5f;  // a ride turns at once on frames of about 9.5 ms or more
constexpr float kCameraTurnRate = 0.125f;  // the follower's own
constexpr float kNoValue = -1.0f;  // no fog range, no distance limit
constexpr float kFogFar = 150.0f;  // beyond this depth an instance gets no fog of its own
constexpr float kSceneFogStart = 20.0f, kSceneFogEnd = 150.0f;
constexpr DWORD kNearFogColour = 0xff094a6f, kSceneFogColour = 0xff0f88c8;
constexpr DWORD kSelectedAmbient = 0xffff00ff, kSceneAmbient = 0xff191919;

// Depth in view space (the view's z).
float ViewDepth(const D3DXVECTOR3& p, const D3DXMATRIX& v) { return p.x * v._13 + p.y * v._23 + p.z * v._33 + v._43; }

// The instance's own fog range at depth d: its range up to fogEnd, then a range that moves out
// with it, its colour going over to the scene's, up to the depth where it stops.
void SetInstanceFog(IDirect3DDevice8* device, const MapInstance& n, float d) {
  if (d >= kFogFar) return;
  if (d <= n.fogEnd) {
    device->SetRenderState(D3DRS_FOGSTART, FloatAsDword(n.fogStart));
    device->SetRenderState(D3DRS_FOGEND, FloatAsDword(n.fogEnd));
    device->SetRenderState(D3DRS_FOGCOLOR, kNearFogColour);
    return;
  }
  const float f = (d - n.fogEnd) / (kFogFar - n.fogEnd);
  device->SetRenderState(D3DRS_FOGSTART, FloatAsDword(n.fogStart + (20.0f - (d - n.fogEnd)) * f));
  device->SetRenderState(D3DRS_FOGEND, FloatAsDword(d));
  const DWORD red = static_cast<DWORD>(9.0f + 6.0f * f), green = static_cast<DWORD>(74.0f + 62.0f * f),
              blue = static_cast<DWORD>(111.0f + 89.0f * f);
  device->SetRenderState(D3DRS_FOGCOLOR, 0xff000000 + red * 65536 + green * 256 + blue);
}

void ResetFog(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_FOGSTART, FloatAsDword(kSceneFogStart));
  device->SetRenderState(D3DRS_FOGEND, FloatAsDword(kSceneFogEnd));
  device->SetRenderState(D3DRS_FOGCOLOR, kSceneFogColour);
}

// Stage 1 adds the sphere map, looked up by the camera-space normal: (0.5 + 0.5 nx, 0.5 - 0.5 ny).
void StartSphereMap(IDirect3DDevice8* device) {
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADDSMOOTH);
  device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  const D3DXMATRIX lookup(0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
  device->SetTransform(D3DTS_TEXTURE1, &lookup);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL);
  g_textureManager.SetTexture(1, g_sphereMapTexture);
}

void EndSphereMap(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  device->SetTexture(1, nullptr);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

}  // namespace

bool SceneMap::Riding(const MapInstance& instance) const {
  return followTracks != 0 && instance.track != -1 && tracks != nullptr;
}

// A rider is drawn at its ride's point less its offset (keeping its base height in mode 1); a
// standing instance at its base position.
D3DXVECTOR3 SceneMap::DrawnPosition(const MapInstance& n) const {
  if (!Riding(n)) return n.position;
  const D3DXVECTOR3 p(n.followerPosition.x - n.trackOffset.x, n.followerPosition.y - n.trackOffset.y,
                      n.followerPosition.z - n.trackOffset.z);
  return D3DXVECTOR3(p.x, n.orientationMode == 1 ? n.position.y : p.y, p.z);
}

// The instance's progress through the one follower, copied in and out. The pause timer is not
// part of it: all rides and the camera share the follower's.
void SceneMap::Ride(MapInstance& n, float dt) {
  CamTracks& f = *tracks;
  f.distance = n.distance;
  f.segment = n.segment;
  f.currentTrack = n.track;
  f.yaw = n.yaw;
  f.pitch = n.pitch;
  f.useTargets = 0;  // rides ignore the knots' targets
  f.turnRate = kRideTurnRate;
  f.Advance(dt);
  f.turnRate = kCameraTurnRate;
  f.useTargets = 1;
  // A camera subject stops being drawn when its ride passes the end of its track.
  if (n.followedOnly != 0 && n.shownNow != 0) n.shownNow = f.finished == 0 ? 1 : 0;
  n.yaw = f.yaw;
  n.pitch = f.pitch;
  n.followerPosition = f.position;
  n.distance = f.distance;
  n.segment = f.segment;
}

void SceneMap::Update(float dt) {
  for (int32_t i = 0; i < instanceCount; ++i) {
    MapInstance& n = instances[i];
    if (n.modelIndex < 0 || n.modelIndex >= kMaxMapModels) continue;  // only an edit can leave one
    if (Riding(n)) Ride(n, dt);
    const Model& model = models[n.modelIndex].model;
    if (model.animationLoaded != 0 && model.animLength > 0)
      n.animationTime = Model::WrapClock(n.animationTime + dt * 100.0f * n.animationSpeed, model.animLength);
    if (n.orientationMode != 1) n.extraAngles = D3DXVECTOR3(0, 0, 0);
  }
}

void SceneMap::PlaceModel(Model& model, const MapInstance& n) const {
  const D3DXVECTOR3 at = DrawnPosition(n);
  model.SetPosition(at.x, at.y, at.z);
  D3DXMATRIX r;
  if (Riding(n)) {
    // The ride's heading (yaw about y, pitch about z), then the placement and the extra turn.
    model.rotationOrder = 5;
    model.SetRotationAngles(0, n.yaw, -n.pitch);
    MatrixMultiply(&r, &n.rotation, &model.rotation);
    model.SetRotationAngles(n.extraAngles.x, n.extraAngles.y, n.extraAngles.z);
    MatrixMultiply(&r, &r, &model.rotation);
  } else {
    model.SetRotationAngles(n.extraAngles.x, n.extraAngles.y, n.extraAngles.z);
    MatrixMultiply(&r, &n.rotation, &model.rotation);
  }
  model.SetRotationMatrix(r);
}

// The instance's track where it would ride it (editor display).
void SceneMap::RenderTrackOf(IDirect3DDevice8* device, const MapInstance& n) {
  if (tracks == nullptr) return;
  tracks->currentTrack = n.track;
  D3DXMATRIX saved;
  device->GetTransform(D3DTS_WORLD, &saved);
  const D3DXMATRIX shift(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -n.trackOffset.x, -n.trackOffset.y, -n.trackOffset.z, 1);
  device->SetTransform(D3DTS_WORLD, &shift);
  tracks->drawPoints = 0;
  tracks->RenderTrack(device);
  tracks->drawPoints = 1;
  device->SetTransform(D3DTS_WORLD, &saved);
}

void SceneMap::RenderInstance(IDirect3DDevice8* device, int index, const D3DXMATRIX& view) {
  MapInstance& n = instances[index];
  MapModelSlot& slot = models[n.modelIndex];
  Model& model = slot.model;
  model.ScaleToSizeY(n.size);
  n.pickRadius = 0.75f * Vec3Length(D3DXVECTOR3(model.halfExtents.x - model.negHalfExtents.x,
                                                model.halfExtents.y - model.negHalfExtents.y,
                                                model.halfExtents.z - model.negHalfExtents.z));
  // The cut and the fog go by where the instance is drawn (a rider is not at its base).
  const float depth = ViewDepth(DrawnPosition(n), view);
  if (n.maxDistance != kNoValue && std::fabs(depth) > n.maxDistance) return;
  const bool highlight = index == selectedInstance && editMode != 0 && followTracks == 0;
  if (highlight) {
    device->SetRenderState(D3DRS_AMBIENT, kSelectedAmbient);
    model.showAxes = 1;
    model.highlightedAxis = highlightedAxis;
  }
  const bool fog = n.fogStart != kNoValue;
  if (fog) SetInstanceFog(device, n, depth);
  PlaceModel(model, n);
  model.SetAnimationTime(n.animationTime);
  model.Animate(0);
  model.alphaRef = slot.alphaRef;
  if (n.sphereMapped != 0) StartSphereMap(device);
  model.Render(device);
  if (n.sphereMapped != 0) EndSphereMap(device);
  if (fog) ResetFog(device);
  if (n.track != -1 && followTracks == 0 && editMode != 0) RenderTrackOf(device, n);
  if (highlight) {
    model.showAxes = 0;
    model.highlightedAxis = 0;
    device->SetRenderState(D3DRS_AMBIENT, kSceneAmbient);
  }
}

void SceneMap::Render(IDirect3DDevice8* device) {
  if (device == nullptr) return;
  D3DXMATRIX view;
  device->GetTransform(D3DTS_VIEW, &view);
  for (int32_t i = 0; i < instanceCount; ++i) {
    const MapInstance& n = instances[i];
    if (n.modelIndex < 0 || n.modelIndex >= kMaxMapModels) continue;
    // A camera subject is drawn only while the camera follows it.
    if (n.followedOnly == 0 || n.shownNow != 0 || editMode != 0) RenderInstance(device, i, view);
  }
}
