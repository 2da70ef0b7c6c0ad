// D3DX 8 as this system uses it, provided by our own layer: maths, textures from image files,
// and vertex-shader assembly.
#pragma once

#include <d3d8.h>

#include "d3dx8math.h"
#include "d3dx8shader.h"
#include "d3dx8tex.h"
