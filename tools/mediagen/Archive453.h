// Everything mediagen makes for media archive 453, written under one folder in the archive's own
// layout ("Data/...", "Models/...", "texture/..."), to be packed with the hand-written shaders.
#pragma once

#include <string>

namespace mediagen {

bool WriteArchive453(const std::string& folder);

}  // namespace mediagen
