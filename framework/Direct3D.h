// The Direct3D 8 header after the window layer's: both layers know RECT and POINT, and the
// window layer's declarations come first here.
#pragma once

#include <windows.h>

#ifndef FENMARROW_RECT_DEFINED
#define FENMARROW_RECT_DEFINED
#endif
#ifndef FENMARROW_POINT_DEFINED
#define FENMARROW_POINT_DEFINED
#endif

#include <d3d8.h>
