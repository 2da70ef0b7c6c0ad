// The scene's frames on the headless device: the fixed states and projection, the values the
// frame step gives the boat, the bell, the water and the shader clock at fixed times, the end of
// each kind of shot with its captured picture and fade, the reflection pass and its targets
// around a lost device.
#include <cmath>

#include "Grass.h"
#include "MathUtils.h"
#include "SceneAnimation.h"
#include "SceneAppTestSupport.h"

namespace {

using scene_test::SceneAppTest;

DWORD RenderState(D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  g_app.device->GetRenderState(state, &value);
  return value;
}

DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
  DWORD value = 0;
  g_app.device->GetTextureStageState(stage, type, &value);
  return value;
}

D3DXVECTOR4 Constant(DWORD reg) {
  D3DXVECTOR4 value;
  g_app.device->GetVertexShaderConstant(reg, &value, 1);
  return value;
}

TEST_F(SceneAppTest, DeviceStatesAndProjectionAreFixed) {
  ASSERT_TRUE(StartDevice(true));
  // The loading screen has changed a few since the device was made.
  ASSERT_EQ(g_app.RestoreDeviceStates(g_app.device), 0);
  D3DXMATRIX projection;
  g_app.device->GetTransform(D3DTS_PROJECTION, &projection);
  EXPECT_NEAR(projection._11, 1.9626106f, 1e-6f);
  EXPECT_NEAR(projection._22, 2.4750868f, 1e-6f);
  EXPECT_NEAR(projection._33, 1.0001667f, 1e-6f);
  EXPECT_EQ(projection._34, 1.0f);
  EXPECT_NEAR(projection._43, -0.0500083f, 1e-6f);
  EXPECT_EQ(projection._44, 1.0f) << "kept as the saver always had it";
  // View depth 0.05 lands on depth 0, 300 on about 0.9967.
  for (const auto& [depth, expected] : {std::pair{0.05f, 0.0f}, {300.0f, 0.9967f}}) {
    const float z = depth * projection._33 + projection._43, w = depth * projection._34 + projection._44;
    EXPECT_NEAR(z / w, expected, 1e-4f) << depth;
  }
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 0x30u);
  EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_GREATEREQUAL));
  EXPECT_EQ(RenderState(D3DRS_FOGEND), FloatAsDword(2200.0f));
  EXPECT_EQ(RenderState(D3DRS_FOGCOLOR), 0xffa0a0a0u);
  EXPECT_EQ(RenderState(D3DRS_FOGENABLE), 0u);
  EXPECT_EQ(RenderState(D3DRS_NORMALIZENORMALS), 1u);
  EXPECT_EQ(RenderState(D3DRS_ZENABLE), 0u);
  EXPECT_EQ(RenderState(D3DRS_LIGHTING), 0u);
  EXPECT_EQ(StageState(0, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG2));
  EXPECT_EQ(StageState(1, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_CURRENT));
  EXPECT_EQ(StageState(1, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_DISABLE));
  EXPECT_EQ(StageState(1, D3DTSS_TEXCOORDINDEX), 0u);
  EXPECT_EQ(StageState(0, D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(StageState(3, D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  D3DLIGHT8 light{};
  g_app.device->GetLight(0, &light);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Direction.y, -0.75f);
  BOOL enabled = FALSE;
  g_app.device->GetLightEnable(0, &enabled);
  EXPECT_TRUE(enabled);
  D3DMATERIAL8 material{};
  g_app.device->GetMaterial(&material);
  EXPECT_EQ(material.Power, 200.0f);
  EXPECT_EQ(material.Ambient.r, 0.75f);
  EXPECT_EQ(g_clearColour, 0xff000000u);
}

TEST_F(SceneAppTest, FrameStepMovesBoatBellWaterAndClocks) {
  ASSERT_TRUE(StartScene(true));
  ASSERT_EQ(g_app.FrameMove(g_app.device, 1000.0f), 0);
  EXPECT_FLOAT_EQ(g_boatPhase, 350.0f);
  EXPECT_NEAR(g_boatAngle, -0.45f, 1e-5f);
  EXPECT_NEAR(g_bellAngle, -4.5f, 1e-4f);
  EXPECT_EQ(g_boatModel.angles.x, g_boatAngle);
  EXPECT_EQ(g_boatModel.angles.z, g_boatAngle);
  EXPECT_EQ(g_bellModel.angles.z, g_bellAngle);
  EXPECT_NEAR(g_animationClock, 1.0f, 1e-6f);
  EXPECT_NEAR(Constant(1).x, 1.75f, 1e-6f);
  EXPECT_EQ(g_bumpEnvMatrix._11, 0.04f);
  EXPECT_EQ(g_bumpEnvMatrix._22, 0.04f);
  EXPECT_NEAR(g_app.fadeStartClock, 10.0f, 1e-5f);
  // One second drifts the bump texture by 0.01 widths along both axes.
  BYTE* bytes = nullptr;
  ASSERT_EQ(g_waterVertexBuffer->Lock(0, 0, &bytes, D3DLOCK_READONLY), 0);
  const auto* water = reinterpret_cast<const WaterVertex*>(bytes);
  EXPECT_NEAR(water[0].u, 0.01f, 1e-6f);
  EXPECT_NEAR(water[0].v, 0.01f, 1e-6f);
  EXPECT_NEAR(water[kWaterVertexCount - 1].u, 1.01f, 1e-6f);
  g_waterVertexBuffer->Unlock();
  // The frame's constants: c0, c10 and c20 as set, c4..c7 the transposed view-projection.
  EXPECT_EQ(Constant(0).w, 2.0f);
  EXPECT_EQ(Constant(10).y, 1000.0f);
  EXPECT_EQ(Constant(20).y, 10.0f);
  D3DXMATRIX view, projection, m;
  g_app.device->GetTransform(D3DTS_VIEW, &view);
  g_app.device->GetTransform(D3DTS_PROJECTION, &projection);
  D3DXMatrixMultiply(&m, &view, &projection);
  EXPECT_FLOAT_EQ(Constant(4).z, m._31);
  EXPECT_FLOAT_EQ(Constant(8).z, m._13);

  // Nothing of the boat, the bell, the water or the clocks moves in a frame of 0 ms.
  g_app.FrameMove(g_app.device, 0.0f);
  EXPECT_FLOAT_EQ(g_boatPhase, 350.0f);
  EXPECT_NEAR(g_animationClock, 1.0f, 1e-6f);
  // 4 s more pass the end of the swing: it starts again from 0.
  g_app.FrameMove(g_app.device, 4715.0f);
  EXPECT_EQ(g_boatPhase, 0.0f);
  EXPECT_FLOAT_EQ(g_boatAngle, -1.5f);
}

// Pushes the camera's follower to the last bit of its track, so the next frame ends the shot.
void NearTheEndOfTheShot() {
  const PlaylistEntry shot = g_app.playlist[g_app.playlistPosition];
  ASSERT_EQ(shot.kind, kShotFlyTrack);
  const CamTrack& track = g_app.camTracks.tracks[shot.index];
  g_app.savedTrackSegment = track.segmentCount - 1;
  g_app.savedTrackDistance = track.segmentLength[track.segmentCount - 1] - 1e-3f;
  g_app.camTracks.pauseTimer = 0;
}

TEST_F(SceneAppTest, AnEndingFlightCapturesItsPictureAndFadesIntoTheNext) {
  ASSERT_TRUE(StartScene(true));
  ASSERT_GE(g_app.playlistCount, 2);
  g_app.FrameStep();
  NearTheEndOfTheShot();
  g_app.fadeStartClock = 10.0f;  // past the first 200 ms, when fades may move
  const int before = g_app.playlistPosition;
  const PlaylistEntry next = g_app.playlist[before + 1];
  const size_t mark = TraceMark();
  ASSERT_EQ(g_app.FrameMove(g_app.device, 100.0f), 0);
  const std::vector<std::string> capture = TraceSince(mark);
  // The capture is a scene of its own, drawn into the cross-fade's target and back.
  EXPECT_EQ(Count(capture, "BeginScene"), 1);
  EXPECT_GE(Count(capture, "SetRenderTarget"), 4) << "capture target, reflection, back twice";
  EXPECT_EQ(g_app.crossFade.alpha, 255.0f);
  EXPECT_EQ(g_app.playlistPosition, before + 1);
  if (next.kind == kShotFlyTrack) {
    EXPECT_EQ(g_app.camTracks.currentTrack, next.index);
  } else {
    EXPECT_TRUE(g_app.sceneMap.instances[next.index].shownNow);
    EXPECT_EQ(g_app.camTracks.currentTrack, g_app.sceneMap.instances[next.index].track);
  }
  EXPECT_EQ(g_app.savedTrackSegment, 0);
  // The fade thins out by 30 alpha per 100 ms: gone after 850 ms.
  g_app.FrameMove(g_app.device, 100.0f);
  EXPECT_NEAR(g_app.crossFade.alpha, 225.0f, 1e-3f);
  for (int i = 0; i < 9; ++i) g_app.FrameMove(g_app.device, 100.0f);
  EXPECT_EQ(g_app.crossFade.alpha, 0.0f);
}

TEST_F(SceneAppTest, TheLastShotOfTheListRebuildsIt) {
  ASSERT_TRUE(StartScene(true));
  g_app.playlistPosition = g_app.playlistCount - 1;
  g_app.StartShot(false);
  NearTheEndOfTheShot();
  g_app.FrameMove(g_app.device, 100.0f);
  EXPECT_EQ(g_app.playlistPosition, 0);
  EXPECT_GT(g_app.playlistCount, 0);
}

TEST_F(SceneAppTest, WatchingAModelStandsOnItsKnotTargetUntilTheRideEnds) {
  ASSERT_TRUE(StartScene(true));
  // A rider of the map becomes a camera subject; its track's knots get look-at targets.
  int subject = -1;
  for (int i = 0; i < g_app.sceneMap.instanceCount && subject < 0; ++i)
    if (g_app.camTracks.Followable(g_app.sceneMap.instances[i].track)) subject = i;
  ASSERT_GE(subject, 0);
  MapInstance& instance = g_app.sceneMap.instances[subject];
  CamTrack& track = g_app.camTracks.tracks[instance.track];
  for (int k = 0; k < track.pointCount; k += 3) {
    track.points[k].hasTarget = 1;
    track.points[k].target = D3DXVECTOR3(track.points[k].position.x, track.points[k].position.y + 40.0f,
                                         track.points[k].position.z + 25.0f);
  }
  instance.followedOnly = 1;
  g_app.playlistCount = 2;
  g_app.playlist[0] = {subject, kShotWatchInstance};
  g_app.playlist[1] = {0, kShotFlyTrack};
  g_app.playlistPosition = 0;
  g_app.StartShot(false);
  EXPECT_TRUE(instance.shownNow);
  g_app.FrameMove(g_app.device, 40.0f);
  const D3DXVECTOR3 stand = track.points[3 * instance.segment].target;
  EXPECT_EQ(g_app.cameraEye.x, stand.x);
  EXPECT_EQ(g_app.cameraEye.z, stand.z);
  // The camera looks at the model.
  D3DXVECTOR3 d = instance.followerPosition - stand;
  D3DXVec3Normalize(&d, &d);
  const float yaw = g_app.cameraYaw * kDegreesToRadians, pitch = g_app.cameraPitch * kDegreesToRadians;
  EXPECT_NEAR(std::cos(pitch) * std::cos(yaw), d.x, 1e-3f);
  EXPECT_NEAR(std::sin(pitch), d.y, 1e-3f);
  // The ride passes its track's end: the shot ends in that frame, the next one starts.
  instance.shownNow = 0;
  g_app.FrameMove(g_app.device, 40.0f);
  EXPECT_EQ(g_app.playlistPosition, 1);
  EXPECT_EQ(g_app.crossFade.alpha, 255.0f);
}

TEST_F(SceneAppTest, AStationaryCameraWatchesThePointOnItsTrack) {
  ASSERT_TRUE(StartScene(true));
  const int k = g_app.playlist[g_app.playlistPosition].index;
  CamTrack& track = g_app.camTracks.tracks[k];
  const D3DXVECTOR3 stand(-100.0f, 80.0f, 50.0f);
  for (int p = 0; p < track.pointCount; p += 3) {
    track.points[p].hasTarget = 1;
    track.points[p].target = stand;
  }
  track.stationaryCamera = 1;
  g_app.StartShot(false);
  for (int i = 0; i < 5; ++i) g_app.FrameMove(g_app.device, 40.0f);
  EXPECT_EQ(g_app.cameraEye.x, stand.x);
  EXPECT_EQ(g_app.cameraEye.y, stand.y);
  D3DXVECTOR3 d = g_app.savedFollowerPosition - stand;
  D3DXVec3Normalize(&d, &d);
  const float yaw = g_app.cameraYaw * kDegreesToRadians, pitch = g_app.cameraPitch * kDegreesToRadians;
  EXPECT_NEAR(std::cos(pitch) * std::sin(yaw), d.z, 1e-3f);
  EXPECT_NEAR(std::sin(pitch), d.y, 1e-3f);
}

TEST_F(SceneAppTest, TheReflectionNeedsBothItsTargetAndDepth) {
  ASSERT_TRUE(StartScene(true));
  g_app.FrameStep();
  size_t mark = TraceMark();
  g_app.FrameStep();
  EXPECT_EQ(Count(TraceSince(mark), "SetRenderTarget"), 2);
  EXPECT_EQ(Count(TraceSince(mark), "SetClipPlane 0"), 1);
  g_reflectionDepth->Release();
  g_reflectionDepth = nullptr;
  mark = TraceMark();
  g_app.FrameStep();
  EXPECT_EQ(Count(TraceSince(mark), "SetRenderTarget"), 0);
  EXPECT_EQ(Count(TraceSince(mark), "Present"), 1);
}

TEST_F(SceneAppTest, ALostDeviceGetsItsTargetsBack) {
  ASSERT_TRUE(StartScene(true, 5));
  ASSERT_NE(g_reflectionTexture, nullptr);
  // The device is lost at the fifth present (the loading screen took two); the loop resets it.
  bool reset = false;
  for (int i = 0; i < 12; ++i) {
    const HRESULT hr = g_app.FrameStep();
    reset = reset || hr == D3DERR_DEVICENOTRESET;
  }
  EXPECT_TRUE(reset);
  EXPECT_EQ(g_app.device->TestCooperativeLevel(), D3D_OK);
  EXPECT_NE(g_reflectionTexture, nullptr);
  EXPECT_NE(g_reflectionDepth, nullptr);
  EXPECT_TRUE(g_app.crossFade.valid);
  D3DXMATRIX projection;
  g_app.device->GetTransform(D3DTS_PROJECTION, &projection);
  EXPECT_EQ(projection._44, 1.0f) << "the states come back with the reset";
  const size_t mark = TraceMark();
  g_app.FrameStep();
  EXPECT_EQ(Count(TraceSince(mark), "SetRenderTarget"), 2) << "the reflection is drawn again";
}

}  // namespace
