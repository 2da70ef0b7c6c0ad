// The models of archive 453 that mediagen authors, each with its textures: the rowing boat
// ("Models\Boat.emd"), the church bell on its yoke ("Models\kolokol.EMD") and a gull whose
// wings flap ("Models\Bird.emd" with "Models\Bird.esa").
//
// `archive` is the folder packed as archive 453: models go to archive/Models, textures to
// archive/texture (the archive's names match without regard to case). Each writer returns
// false, saying why on stderr, when a file cannot be written or breaks a rule the saver relies
// on.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Canvas.h"
#include "EmdWriter.h"
#include "EsaWriter.h"

namespace mediagen {

bool WriteBoat(const std::string& archive);
bool WriteBell(const std::string& archive);
bool WriteBird(const std::string& archive);

// All three, creating the two folders.
bool WriteModelMedia(const std::string& archive);

// Shared by the three: a checked model or animation file, and a JPEG texture, into the folders.
bool WriteModelFile(const std::string& archive, const std::string& name, const modelwriter::EmdFile& file);
bool WriteAnimationFile(const std::string& archive, const std::string& name, const modelwriter::EsaFile& file,
                        size_t boneCount);
bool WriteModelTexture(const std::string& archive, const std::string& name, const Canvas& canvas);

// One plain material per texture name, in order (the faces' material indices).
std::vector<modelwriter::Material> TexturedMaterials(std::initializer_list<const char*> textures);

// "iron_fittings.jpg": dark iron with a little rust, for the boat's rowlocks and the bell's fittings.
Canvas PaintIron();
// Colours blended (t from a to b, opaque) and scaled (opaque).
Colour MixColour(Colour a, Colour b, float t);
Colour ScaledColour(Colour c, float f);

}  // namespace mediagen
