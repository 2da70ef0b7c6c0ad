// The sky box: six 512 x 512 JPEG faces under "texture/SkyBox/" and their list "Data/SkyBox.esb".
//
// Every texel is painted from the direction it shows from the box's centre, so the faces join
// without seams: a clear late-afternoon sky, deep blue overhead and warm towards the horizon,
// soft clouds, the sun's bright spot exactly at azimuth -28, elevation 25, and below the horizon
// a hazy distance that carries on from it.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"
#include "SkyListFile.h"
#include "TrackFile.h"

namespace mediagen {

constexpr int kSkyFaceSize = 512;

// The sky's colour towards a unit direction (world axes, y up).
Colour SkyColour(scenefiles::Vec3 direction);

// Face k in the list's order: 0 the face at z = +1000, 1 z = -1000, 2 x = -1000, 3 x = +1000,
// 4 the top, 5 the bottom.
Canvas DrawSkyFace(int face);

// The archive paths of the six faces, in face order, as the sky list names them.
scenefiles::SkyFaces SkyFaceNames();

}  // namespace mediagen
