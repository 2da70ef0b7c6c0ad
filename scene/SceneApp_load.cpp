// SceneApp: loading the scene, once per run, in its fixed order: later steps read what earlier
// ones made (the grass needs the terrain, the playlist the tracks and the map, the first shot
// the playlist).
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <d3dx8shader.h>
#include <d3dx8tex.h>

#include "BufferManager.h"
#include "DataReader.h"
#include "Grass.h"
#include "MathUtils.h"
#include "SceneApp.h"
#include "SceneArchive.h"
#include "SceneGlobals.h"
#include "SceneResources.h"
#include "TextureManager.h"

namespace {

constexpr char kTracksFile[] = "Data/Cam_Tracks.evd";
constexpr char kLandFile[] = "Data/Land.eld";
constexpr char kGrassFile[] = "Data/grass.egr";
constexpr char kBillboardFile[] = "Data/Billboard.ebl";
constexpr char kMapFile[] = "Data/Map.emp";
constexpr char kSkyFile[] = "Data/SkyBox.esb";

// Stream 0 for both: the water's position, normal and bump coordinates; the tree's corner,
// anchor, colour, texture coordinates and (size, sway), 44 of its 56 bytes.
const DWORD kWaterDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_END()};
const DWORD kBillboardDeclaration[] = {D3DVSD_STREAM(0),
                                       D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                       D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                       D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
                                       D3DVSD_REG(7, D3DVSDT_FLOAT2),
                                       D3DVSD_REG(8, D3DVSDT_FLOAT2),
                                       D3DVSD_END()};

// Where the boat and the bell stand, and how tall they are.
constexpr float kBoatHeight = 38.4f;
const D3DXVECTOR3 kBoatPosition(-298.714f, 16.4174f, 913.09f);
constexpr float kBellHeight = 45.0f;

// An archive entry, or nothing; the bytes are malloc'ed and belong to the caller.
struct Extracted {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  bool found = false;
};

Extracted Extract(const char* entry) {
  Extracted e;
  e.found = ExtractSceneFile(entry, &e.data, &e.size) == 1;
  return e;
}

void LoadModel(Model* model, const char* entry, const char* loaderName, float height, D3DXVECTOR3 position) {
  Extracted file = Extract(entry);
  if (!file.found) return;
  model->Load(loaderName, file.data, file.size);
  model->LoadTextures();
  model->ScaleToSizeY(height);
  model->SetPosition(position.x, position.y, position.z);
}

}  // namespace

HRESULT SceneApp::LoadScene(IDirect3DDevice8* device) {
  CreateReflectionTarget(device);
  if (BumpWaterPath()) LoadBumpTexture();
  // Without the water everything else still loads; the frames then leave the water out.
  const HRESULT water = CreateWaterGrid(device);
  g_waterShader = CreateSceneShader(device, BumpWaterPath() ? "shaders\\Project.vsh" : "shaders\\Project2.vsh",
                                    kWaterDeclaration);
  log.Write("VShader Loaded.");
  srand(static_cast<unsigned>(time(nullptr)));
  fadeStartClock = 0;

  LoadTracks(device);
  LoadTerrainAndGrass(device);
  LoadTrees(device);
  LoadMap(device);
  LoadSunAndSky(device);
  MakeBillboardTemplate(g_billboardTemplate);
  LoadTreeShaders(device);

  camTracks.StartTrack(camTracks.currentTrack, 0);
  cameraYaw = camTracks.yaw;
  cameraPitch = camTracks.pitch;
  crossFade.Create(device, presentParams.BackBufferFormat, presentParams.AutoDepthStencilFormat);
  // Each fade starts fully covering and thins out by 30 alpha per 100 ms: 850 ms in all.
  crossFade.fadeIn = 0;
  crossFade.speed = 30;
  crossFade.alpha = 0;

  StartRides();
  camTracks.useTargets = 1;
  BuildPlaylist();
  StartFirstShot();

  g_grassTexture = LoadSceneTexture("grass5.tga");
  LoadTreeTextures();
  g_sphereMapTexture = LoadSceneTexture("spheremap2.bmp");
  LoadBoatAndBell();
  log.Write("Textures was Loaded.");
  log.Write("");

  // The sounds' first places, from a camera still at the origin; the device's view stays.
  D3DXMATRIX view;
  BuildCameraView(&view);
  PlaceSounds(view);
  return water;
}

void SceneApp::CreateReflectionTarget(IDirect3DDevice8* device) {
  ReleaseReflectionTarget();
  if (FAILED(D3DXCreateTexture(device, kReflectionSide, kReflectionSide, 1, D3DUSAGE_RENDERTARGET,
                               presentParams.BackBufferFormat, D3DPOOL_DEFAULT, &g_reflectionTexture)))
    g_reflectionTexture = nullptr;
  if (FAILED(device->CreateDepthStencilSurface(kReflectionSide, kReflectionSide, presentParams.AutoDepthStencilFormat,
                                               D3DMULTISAMPLE_NONE, &g_reflectionDepth)))
    g_reflectionDepth = nullptr;
}

void SceneApp::ReleaseReflectionTarget() {
  if (g_reflectionTexture != nullptr) g_reflectionTexture->Release();
  if (g_reflectionDepth != nullptr) g_reflectionDepth->Release();
  g_reflectionTexture = nullptr;
  g_reflectionDepth = nullptr;
}

void SceneApp::LoadBumpTexture() { g_bumpTexture = LoadSceneTexture("wave_bumpDOT3.tga"); }

HRESULT SceneApp::CreateWaterGrid(IDirect3DDevice8* device) {
  g_waterColumns = kWaterColumns;
  g_waterRows = kWaterRows;
  g_waterTriangleCount = kWaterTriangleCount;
  if (FAILED(device->CreateVertexBuffer(kWaterBufferBytes, D3DUSAGE_WRITEONLY, kWaterVertexFvf, D3DPOOL_MANAGED,
                                        &g_waterVertexBuffer)) ||
      g_waterVertexBuffer == nullptr) {
    g_waterVertexBuffer = nullptr;
    return E_FAIL;
  }
  BYTE* bytes = nullptr;
  if (SUCCEEDED(g_waterVertexBuffer->Lock(0, 0, &bytes, 0)) && bytes != nullptr) {
    BuildWaterGrid(reinterpret_cast<WaterVertex*>(bytes));
    g_waterVertexBuffer->Unlock();
  }
  return 0;
}

void SceneApp::LoadTracks(IDirect3DDevice8* device) {
  Extracted file = Extract(kTracksFile);
  if (!file.found) return;
  camTracks.Load(device, kTracksFile, file.data, file.size);
  camTracks.RebuildCurrentTrack();
  camTracks.StartTrack(0, 0);
}

void SceneApp::LoadTerrainAndGrass(IDirect3DDevice8* device) {
  Extracted terrain = Extract(kLandFile);
  if (terrain.found) {
    land.forceOneDiagonal = 0;
    land.Load(device, kLandFile, terrain.data, terrain.size);
    land.LoadLayerTextures();
  }
  // Without counts the grass is built all the same, with none.
  Extracted counts = Extract(kGrassFile);
  if (counts.found) LoadGrassCounts(land, kGrassFile, counts.data, counts.size);
  BuildGrass(device);
}

void SceneApp::LoadTrees(IDirect3DDevice8* device) {
  Extracted file = Extract(kBillboardFile);
  if (file.found) LoadBillboards(device, kBillboardFile, file.data, file.size);
}

void SceneApp::LoadBillboards(IDirect3DDevice8*, const char* path, uint8_t* buffer, uint32_t size) {
  LoaderInput input(path, buffer, size);
  if (input.ok()) g_billboardCount = ParseBillboards(input.Reader(), g_billboards, kMaxBillboards);
}

void SceneApp::LoadMap(IDirect3DDevice8* device) {
  sceneMap.tracks = &camTracks;
  Extracted file = Extract(kMapFile);
  if (file.found) sceneMap.Load(device, kMapFile, file.data, file.size);
  sceneMap.editMode = 0;
  sceneMap.InitDeviceObjects(device);
}

void SceneApp::LoadSunAndSky(IDirect3DDevice8* device) {
  sun.CreateVertexBuffer(device);
  sun.Load();
  sun.azimuth = -28.0f;
  sun.elevation = 25.0f;
  sun.distance = 100.0f;
  sun.InitDeviceObjects(device);
  log.Write("Sun Loaded.");

  Extracted sky = Extract(kSkyFile);
  if (sky.found) {
    skyBox.CreateVertexBuffer(device);
    skyBox.Load(kSkyFile, sky.data, sky.size);
    skyBox.LoadTextures(device);
  }
  log.Write("SkyBox Loaded.");
}

void SceneApp::LoadTreeShaders(IDirect3DDevice8* device) {
  g_billboardShader = CreateSceneShader(device, "shaders\\BillBoard.vsh", kBillboardDeclaration);
  log.Write("VShader Loaded.");
  g_billboardInverseShader = CreateSceneShader(device, "shaders\\BillBoardInverse.vsh", kBillboardDeclaration);
  log.Write("VShader Loaded.");
}

// Every riding instance sets out from its start segment; rides ignore the knots' targets.
void SceneApp::StartRides() {
  for (int i = 0; i < sceneMap.instanceCount; ++i) sceneMap.instances[i].shownNow = 0;
  land.showEditorMarkers = 0;
  sceneMap.editMode = 0;
  camTracks.useTargets = 0;
  sceneMap.followTracks = 0;
  for (int i = 0; i < sceneMap.instanceCount; ++i) {
    MapInstance& instance = sceneMap.instances[i];
    if (instance.track == -1) continue;
    camTracks.StartTrack(instance.track, instance.startSegment);
    instance.yaw = camTracks.yaw;
    instance.pitch = camTracks.pitch;
    instance.distance = 0;
    instance.segment = instance.startSegment;
  }
}

void SceneApp::StartFirstShot() {
  if (playlistCount > 0) StartShot(true);
  sceneMap.followTracks = 1;
  savedTrackDistance = 0;
  savedTrackSegment = 0;
}

// Room for kMaxTreesPerType trees of each type, filled by the first tree pass.
void SceneApp::LoadTreeTextures() {
  for (int i = 0; i < kTreeTypesDrawn; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "tree0%i.tga", i);
    g_treeTypes[i].texture = LoadSceneTexture(name);
    g_bufferManager.CreateVertexBuffer(&g_treeTypes[i].vertexBuffer, kModelVertexFvf, kTreeBufferVertices);
  }
}

void SceneApp::LoadBoatAndBell() {
  LoadModel(&g_boatModel, "Models\\Boat.emd", "Models//Boat.emd", kBoatHeight, kBoatPosition);
  LoadModel(&g_bellModel, "Models\\kolokol.EMD", "Models/kolokol.emd", kBellHeight, kBellPosition);
}
