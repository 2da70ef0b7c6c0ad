// SceneApp: what moves in each frame, and the camera's playlist of shots.
//
// The camera plays the playlist one shot after another: it flies along a camera track (from a
// stationary-camera track it stands on the knot's target and watches the point that moves
// along the track) or watches a placed model as it rides its track. When a shot ends its last
// picture is captured and faded out over the next one. The camera shares the one follower of
// camTracks with the riding models, so its progress lives here between frames.
#include <cmath>
#include <cstdlib>

#include "Grass.h"
#include "MathUtils.h"
#include "SceneAnimation.h"
#include "SceneApp.h"
#include "SceneGlobals.h"
#include "SceneResources.h"

namespace {

constexpr float kRadiansToDegrees = 1.0f / kDegreesToRadians;
// The map instances that carry the four ambient sounds (one bird of each flock).
constexpr int kAmbientInstances[kAmbientSourceCount] = {54, 63, 72, 77};
// Texture widths the bump texture drifts per unit of dt (100 ms): 0.01 per second.
constexpr double kWaterDriftPerDt = 0.001;
constexpr float kFadeDelay = 2.0f;  // scene time before a fade may move (200 ms)

// Turns (yaw, pitch) in degrees to face from `eye` towards `at`; a point on the eye keeps them.
void FacePoint(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, float* yaw, float* pitch) {
  D3DXVECTOR3 d(at.x - eye.x, at.y - eye.y, at.z - eye.z);
  const float length = Vec3Length(d);
  if (!(length > 1e-6f)) return;
  d = Vec3Scale(1.0f / length, d);
  *pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.y))) * kRadiansToDegrees;
  if (d.x != 0.0f) {
    float heading = std::atan(d.z / d.x) * kRadiansToDegrees;
    if (d.x < 0.0f) heading += 180.0f;
    if (d.x > 0.0f && d.z < 0.0f) heading += 360.0f;
    *yaw = heading;
  } else if (d.z != 0.0f) {
    *yaw = d.z > 0.0f ? 90.0f : 270.0f;  // due north or south; straight up or down keeps the yaw
  }
}

D3DXVECTOR3 ViewDirection(float yawDegrees, float pitchDegrees) {
  const float yaw = yawDegrees * kDegreesToRadians, pitch = pitchDegrees * kDegreesToRadians;
  return D3DXVECTOR3(std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw));
}

}  // namespace

HRESULT SceneApp::FrameMove(IDirect3DDevice8* target, float elapsedMs) {
  const HRESULT ready = target->TestCooperativeLevel();
  if (ready == D3DERR_DEVICELOST) return 0;
  if (ready == D3DERR_DEVICENOTRESET) {
    lastFrameTime = timeGetTime();
    return ready;
  }
  if (FAILED(ready)) return ready;

  RockBoatAndBell(elapsedMs);
  const float dt = elapsedMs * 0.01f;
  g_bumpEnvMatrix._11 = 0.04f;
  g_bumpEnvMatrix._12 = 0.0f;
  g_bumpEnvMatrix._21 = 0.0f;
  g_bumpEnvMatrix._22 = 0.04f;
  ScrollWater(dt);

  fadeStartClock += dt;
  if (fadeStartClock > kFadeDelay && crossFade.fadeIn == 0 && crossFade.alpha > 0.0f) crossFade.Update(dt);
  // The rides borrow the camera's follower; the camera puts its own progress back below.
  sceneMap.Update(dt);

  g_shaderClock = AdvanceShaderClock(g_shaderClock, dt * 0.1);
  g_animationClock = static_cast<float>(g_shaderClock);
  SetVertexConstant(target, 1, g_animationClock * 1.75f, 0, 0, 0);

  MoveCamera(target, dt);
  D3DXMATRIX view;
  SetView(target, &view);
  ExtractFrustumPlanes(target, g_frustumPlanes);
  SetFrameConstants(target);
  PlaceSounds(view);
  return 0;
}

void SceneApp::RockBoatAndBell(float elapsedMs) {
  g_boatPhase = AdvanceRockPhase(g_boatPhase, elapsedMs);
  g_boatAngle = BoatAngle(g_boatPhase);
  g_boatModel.SetRotationAngles(g_boatAngle, 0.0f, g_boatAngle);
  g_bellPhase = AdvanceRockPhase(g_bellPhase, elapsedMs);
  g_bellAngle = BellAngle(g_bellPhase);
  g_bellModel.SetRotationAngles(0.0f, 0.0f, g_bellAngle);
}

void SceneApp::ScrollWater(float dt) {
  g_waterScroll = AdvanceWaterScroll(g_waterScroll, dt * kWaterDriftPerDt);
  if (g_waterVertexBuffer == nullptr) return;
  BYTE* bytes = nullptr;
  if (FAILED(g_waterVertexBuffer->Lock(0, 0, &bytes, 0)) || bytes == nullptr) return;
  ScrollWaterGrid(reinterpret_cast<WaterVertex*>(bytes), static_cast<float>(g_waterScroll));
  g_waterVertexBuffer->Unlock();
}

// Without a single shot the camera holds still where it is.
void SceneApp::MoveCamera(IDirect3DDevice8* device, float dt) {
  if (playlistCount <= 0) return;
  const PlaylistEntry shot = playlist[playlistPosition];
  if (shot.kind == kShotWatchInstance)
    WatchInstance(device, shot.index);
  else
    FlyTrack(device, shot.index, dt);
}

// The camera stands on the look-at target of the knot that starts the model's current segment
// and turns to face it; when the ride has passed its track's end the shot is over.
void SceneApp::WatchInstance(IDirect3DDevice8* device, int index) {
  const MapInstance& instance = sceneMap.instances[index];
  if (!instance.shownNow) {
    EndShot(device);
    return;
  }
  const D3DXVECTOR3 stand = camTracks.tracks[instance.track].points[3 * instance.segment].target;
  FacePoint(stand, instance.followerPosition, &cameraYaw, &cameraPitch);
  cameraEye = stand;
}

void SceneApp::FlyTrack(IDirect3DDevice8* device, int track, float dt) {
  camTracks.currentTrack = track;
  camTracks.yaw = cameraYaw;
  camTracks.pitch = cameraPitch;
  camTracks.distance = savedTrackDistance;
  camTracks.segment = savedTrackSegment;
  camTracks.finished = 0;
  const CamTrack& flown = camTracks.tracks[track];
  if (flown.stationaryCamera) {
    camTracks.position = savedFollowerPosition;
    camTracks.Advance(dt);
    savedFollowerPosition = camTracks.position;
    const D3DXVECTOR3 stand = flown.points[3 * camTracks.segment].target;
    FacePoint(stand, savedFollowerPosition, &cameraYaw, &cameraPitch);
    cameraEye = stand;
  } else {
    camTracks.Advance(dt);
  }
  if (camTracks.finished) EndShot(device);
  // Kept with the state of the shot now playing, which after a change is the new one's start.
  savedTrackDistance = camTracks.distance;
  savedTrackSegment = camTracks.segment;
  if (!camTracks.tracks[camTracks.currentTrack].stationaryCamera) {
    cameraYaw = camTracks.yaw;
    cameraPitch = camTracks.pitch;
    cameraEye = camTracks.position;
  }
}

// The last picture of the shot goes over the next one and fades out.
void SceneApp::EndShot(IDirect3DDevice8* device) {
  CaptureFrame(device);
  crossFade.Reset();
  playlistPosition += 1;
  if (playlistPosition >= playlistCount) BuildPlaylist();
  StartShot(false);
}

void SceneApp::StartShot(bool firstShot) {
  const PlaylistEntry shot = playlist[playlistPosition];
  if (shot.kind == kShotWatchInstance) {
    MapInstance& instance = sceneMap.instances[shot.index];
    instance.segment = instance.startSegment;
    camTracks.useTargets = 0;
    camTracks.StartTrack(instance.track, instance.segment);
    camTracks.useTargets = 1;
    instance.yaw = camTracks.yaw;
    instance.pitch = camTracks.pitch;
    instance.distance = 0;
    instance.shownNow = 1;
    return;
  }
  camTracks.StartTrack(shot.index, 0);
  cameraYaw = camTracks.yaw;
  cameraPitch = camTracks.pitch;
  savedTrackDistance = 0;
  savedTrackSegment = 0;
  if (!firstShot) savedFollowerPosition = camTracks.position;
}

void SceneApp::BuildPlaylist() {
  const bool hadShot = playlistCount > 0;
  const PlaylistEntry previous = hadShot ? playlist[playlistCount - 1] : PlaylistEntry{};
  playlistCount = 0;
  for (int i = 0; i < camTracks.trackCount && playlistCount < kMaxPlaylistEntries; ++i)
    if (!camTracks.tracks[i].objectTrack && camTracks.Followable(i)) playlist[playlistCount++] = {i, kShotFlyTrack};
  for (int i = 0; i < sceneMap.instanceCount && playlistCount < kMaxPlaylistEntries; ++i) {
    const MapInstance& instance = sceneMap.instances[i];
    if (instance.followedOnly && camTracks.Followable(instance.track))
      playlist[playlistCount++] = {i, kShotWatchInstance};
  }

  // A uniform share of rand() in single precision, as an index below count.
  const auto draw = [](int count) {
    const int index = static_cast<int>(static_cast<float>(rand()) / 32767.0f * static_cast<float>(count));
    return index == count ? count - 1 : index;
  };
  if (playlistCount >= 2) {
    const int swaps = static_cast<int>(static_cast<float>(rand()) / 32767.0f * 100.0f + 25.0f);
    for (int s = 0; s < swaps; ++s) {
      const int a = draw(playlistCount);
      const int b = draw(playlistCount);
      std::swap(playlist[a], playlist[b]);
    }
  }
  if (hadShot && playlistCount > 0 && playlist[0].index == previous.index && playlist[0].kind == previous.kind)
    std::swap(playlist[0], playlist[playlistCount - 1]);
  playlistPosition = 0;
}

void SceneApp::BuildCameraView(D3DXMATRIX* view) const {
  const D3DXVECTOR3 at = Vec3Add(cameraEye, ViewDirection(cameraYaw, cameraPitch));
  BuildViewMatrix(view, cameraEye, at, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

void SceneApp::SetView(IDirect3DDevice8* device, D3DXMATRIX* view) {
  BuildCameraView(view);
  device->SetTransform(D3DTS_VIEW, view);
}

// The frame's starting constants; every pass sets what its own shader reads before it draws.
void SceneApp::SetFrameConstants(IDirect3DDevice8* device) {
  D3DXMATRIX view, projection, m, transposed;
  device->GetTransform(D3DTS_VIEW, &view);
  device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMatrixMultiply(&m, &view, &projection);
  D3DXMatrixTranspose(&transposed, &m);
  SetVertexConstant(device, 0, 0.0f, 0.5f, 1.0f, 2.0f);
  device->SetVertexShaderConstant(8, &m, 4);
  device->SetVertexShaderConstant(4, &transposed, 4);
  device->SetVertexShaderConstant(24, &transposed, 4);
  SetVertexConstant(device, 10, 1.0f, 1000.0f, 1000.0f, 0.0f);
  SetVertexConstant(device, 20, 0.0f, 10.0f, 5.0f, 0.0f);
}

// The listener never moves: the sources are placed relative to the camera. An ambient source
// whose instance the map does not have stays where it was.
void SceneApp::PlaceSounds(const D3DXMATRIX& view) {
  D3DXVECTOR3 p;
  D3DXVec3TransformCoord(&p, &kBellPosition, &view);
  soundSystem.SetSample3DPosition(bellSample, p.x, p.y, p.z, 0, 0, 0);
  for (int i = 0; i < kAmbientSourceCount; ++i) {
    if (kAmbientInstances[i] >= sceneMap.instanceCount) continue;
    D3DXVec3TransformCoord(&p, &sceneMap.instances[kAmbientInstances[i]].followerPosition, &view);
    soundSystem.SetSample3DPosition(ambientSamples[i], p.x, p.y, p.z, 0, 0, 0);
  }
}
