/*
 * Generates a whole media tree on disk: folders first, then data files, terrain layers, sky faces,
 * scene pictures, and the village's models with their textures. The steps are chained on their
 * results, so the first failure ends the run and leaves what was already written in place. They
 * share no state beyond the folder path.
 */
#include "Archive453.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "BillboardFile.h"
#include "BuildingTextures.h"
#include "Forest.h"
#include "Grass.h"
#include "ImageFiles.h"
#include "LandFile.h"
#include "Map.h"
#include "Sky.h"
#include "SphereMap.h"
#include "SunTextures.h"
#include "Terrain.h"
#include "TerrainTextures.h"
#include "Tracks.h"
#include "Trees.h"
#include "Village.h"
#include "VillageModels.h"
#include "Water.h"

namespace mediagen {
namespace {

// Shared by the terrain, sky and building pictures; the TGA and BMP files take no quality.
constexpr int kJpegQuality = 90;

bool MakeDir(const std::string& path) {
  // A folder left by an earlier run counts as success, so the tree can be written again in place.
  if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST) return true;
  std::fprintf(stderr, "mediagen: cannot create '%s'\n", path.c_str());
  return false;
}

bool MakeFolders(const std::string& root) {
  // Parents come before children because mkdir makes one level at a time. The empty entry is the
  // root itself, whose own parent must already exist.
  for (const char* sub : {"", "/Data", "/Models", "/texture", "/texture/SkyBox", "/texture/Terra"})
    if (!MakeDir(root + sub)) return false;
  return true;
}

// The data files, each laid out from the plan and what came before it.
bool WriteData(const std::string& folder) {
  // Planned once and passed on, so that grass, trees and map all refer to the same ground, houses
  // and tracks.
  const Village village = PlanVillage();
  const scenefiles::Land land = BuildLand(village);
  const std::vector<scenefiles::Track> tracks = LayOutTracks();
  const std::string data = folder + "/Data/";
  return WriteBytes(data + "Land.eld", scenefiles::WriteLand(land)) &&
         WriteBytes(data + "grass.egr", scenefiles::WriteGrass(CountGrass(land, village, tracks))) &&
         WriteBytes(data + "Billboard.ebl", scenefiles::WriteBillboards(PlantTrees(land, village, tracks))) &&
         WriteBytes(data + "Cam_Tracks.evd", scenefiles::WriteTracks(tracks)) &&
         WriteBytes(data + "Map.emp", scenefiles::WriteMap(LayOutMap(land, village, tracks))) &&
         WriteBytes(data + "SkyBox.esb", scenefiles::WriteSkyList({SkyFaceNames()}));
}

bool WriteTerrainTextures(const std::string& folder) {
  const std::vector<std::string>& names = TerrainLayerNames();
  // Layer values run one ahead of the name list: layer 1 takes names[0]. A new layer needs its
  // name at the matching place.
  for (int layer = kSand; layer < kLayerCount; ++layer)
    if (!WriteJpeg(folder + "/texture/Terra/" + names[size_t(layer - 1)], DrawTerrainLayer(TerrainLayer(layer)), kJpegQuality))
      return false;
  return WriteBmp(folder + "/texture/Terra/Black.bmp", DrawBlackLayer());
}

bool WriteSky(const std::string& folder) {
  // The same names go into SkyBox.esb, which keeps that list and these files in step. They are
  // joined straight to the root, so a name has to carry its own subfolder.
  const scenefiles::SkyFaces names = SkyFaceNames();
  for (int face = 0; face < 6; ++face)
    if (!WriteJpeg(folder + "/" + names[size_t(face)], DrawSkyFace(face), kJpegQuality)) return false;
  return true;
}

// The scene's own pictures under "texture/": trees, grass, sun and flare, water, sphere map.
bool WriteSceneTextures(const std::string& folder) {
  const std::string texture = folder + "/texture/";
  for (int type = 0; type < 10; ++type) {
    // One digit follows the fixed zero, giving tree00.tga to tree09.tga; a type 10 would become
    // tree010.tga.
    const std::string name = "tree0" + std::to_string(type) + ".tga";
    if (!WriteTga(texture + name, DrawTree(type))) return false;
  }
  return WriteTga(texture + "grass5.tga", DrawGrassTuft()) && WriteTga(texture + "corona.tga", DrawCorona()) &&
         WriteTga(texture + "coronacircle.tga", DrawFlareCircle()) && WriteTga(texture + "coronaringa.tga", DrawFlareRing()) &&
         WriteTga(texture + "wave_bumpDOT3.tga", DrawWaterBump()) && WriteBmp(texture + "spheremap2.bmp", DrawSphereMap());
}

// The village's models, each checked against the rules the saver's loader relies on, and their
// textures.
bool WriteVillageModels(const std::string& folder) {
  for (Building kind : {Building::kChurch, Building::kCottage, Building::kLongHouse, Building::kBarn, Building::kShed,
                        Building::kJetty, Building::kFence, Building::kRockLarge, Building::kRockSmall}) {
    const std::string name = VillageModelName(kind);
    const modelwriter::EmdFile file = BuildVillageModel(kind).file;
    // An empty string means the model passed. The check comes before the write, so a model that
    // breaks a rule is reported and never reaches the disk.
    const std::string broken = modelwriter::CheckEmd(file);
    if (!broken.empty()) {
      std::fprintf(stderr, "mediagen: %s: %s\n", name.c_str(), broken.c_str());
      return false;
    }
    if (!WriteBytes(folder + "/Models/" + name, modelwriter::WriteEmd(file))) return false;
  }
  for (const auto& [name, canvas] : DrawBuildingTextures())
    if (!WriteJpeg(folder + "/texture/" + name, canvas, kJpegQuality)) return false;
  return true;
}

}  // namespace

bool WriteArchive453(const std::string& folder) {
  return MakeFolders(folder) && WriteData(folder) && WriteTerrainTextures(folder) && WriteSky(folder) &&
         WriteSceneTextures(folder) && WriteVillageModels(folder);
}

}  // namespace mediagen
