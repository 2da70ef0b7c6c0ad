// The landscape as mediagen wrote it: every data file of archive 453 read back from its folder.
#pragma once

#include <string>
#include <vector>

#include "BillboardFile.h"
#include "GrassFile.h"
#include "Image.h"
#include "LandFile.h"
#include "MapFile.h"
#include "SkyListFile.h"
#include "TrackFile.h"

namespace valleyview {

struct Scene {
  std::string root;  // the folder holding Data/, Models/ and texture/
  scenefiles::Land land;
  scenefiles::GrassCounts grass;
  std::vector<scenefiles::Tree> trees;
  std::vector<scenefiles::Track> tracks;
  scenefiles::SceneMapData map;
  std::vector<scenefiles::SkyFaces> skies;

  // A picture by its archive path ('\' or '/'), looked up without regard to case.
  Image Picture(const std::string& archivePath) const;
  // A file's bytes by its archive path; empty when it is missing.
  std::vector<uint8_t> Bytes(const std::string& archivePath) const;
};

// Reads what is there; a file that is missing stays empty, one that does not parse is an error.
bool LoadScene(const std::string& root, Scene* scene, std::string* error);

}  // namespace valleyview
