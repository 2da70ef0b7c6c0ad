// Direct3D 8 as this system uses it, provided by our own layer over OpenGL 3.3 core.
#pragma once

#include "d3d8types.h"
