/*
 * Loads a scene from a folder and looks up its files by archive path. Each path is first resolved
 * against the real directory entries without regard to case, then the whole file is read into
 * memory. LoadScene passes those bytes to one parser per data file, while pictures and other files
 * are fetched later through the stored root, which must therefore be set first.
 */
#include "Scene.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace valleyview {
namespace {

// When the file cannot be opened, the caller's bytes stay as they were.
bool ReadFile(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bytes->clear();
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  std::fclose(file);
  return true;
}

// Finds `relative` under `root` matching each component without regard to case.
std::string FindPath(const std::string& root, std::string relative) {
  std::replace(relative.begin(), relative.end(), '\\', '/');
  std::string path = root;
  size_t start = 0;
  while (start < relative.size()) {
    size_t slash = relative.find('/', start);
    if (slash == std::string::npos) slash = relative.size();
    const std::string part = relative.substr(start, slash - start);
    start = slash + 1;
    // Leading or doubled slashes give empty parts, which are passed over.
    if (part.empty()) continue;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return {};
    // If several names differ only in case, the last one listed wins.
    std::string found;
    while (dirent* entry = readdir(dir))
      if (strcasecmp(entry->d_name, part.c_str()) == 0) found = entry->d_name;
    closedir(dir);
    if (found.empty()) return {};
    path += "/" + found;
  }
  return path;
}

}  // namespace

Image Scene::Picture(const std::string& archivePath) const {
  const std::string path = FindPath(root, archivePath);
  return path.empty() ? Image() : ReadPicture(path);
}

std::vector<uint8_t> Scene::Bytes(const std::string& archivePath) const {
  std::vector<uint8_t> bytes;
  const std::string path = FindPath(root, archivePath);
  if (!path.empty()) ReadFile(path, &bytes);
  return bytes;
}

bool LoadScene(const std::string& root, Scene* scene, std::string* error) {
  scene->root = root;
  std::vector<uint8_t> bytes;
  // A missing file gives an empty path, which cannot be opened, so the && below skips its parser.
  // The byte buffer is shared and refilled by each successful read.
  auto read = [&](const char* name) { return ReadFile(FindPath(root, name), &bytes); };
  if (read("Data/Land.eld") && !scenefiles::ReadLand(bytes, &scene->land, error)) return false;
  // Grass is parsed after the land because it needs the land's width and height.
  if (read("Data/grass.egr") &&
      !scenefiles::ReadGrass(bytes, scene->land.width, scene->land.height, &scene->grass, error))
    return false;
  if (read("Data/Billboard.ebl") && !scenefiles::ReadBillboards(bytes, &scene->trees, error)) return false;
  if (read("Data/Cam_Tracks.evd") && !scenefiles::ReadTracks(bytes, &scene->tracks, error)) return false;
  if (read("Data/Map.emp") && !scenefiles::ReadMap(bytes, &scene->map, error)) return false;
  if (read("Data/SkyBox.esb") && !scenefiles::ReadSkyList(bytes, &scene->skies, error)) return false;
  return true;
}

}  // namespace valleyview
