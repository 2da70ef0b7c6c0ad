// Until the device lands: Direct3DCreate8 answers with no Direct3D object.
#include <d3d8.h>

IDirect3D8* WINAPI Direct3DCreate8(UINT) { return nullptr; }
