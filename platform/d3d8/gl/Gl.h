// The one place that includes OpenGL: 3.3 core entry points, linked from the GL dispatch
// library. Nothing outside platform/d3d8/gl/ and the device's own files includes this.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
