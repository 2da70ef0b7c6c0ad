#include "VideoSettings.h"

VideoSettings::VideoSettings() = default;

HRESULT VideoSettings::CreateAndEnumerate() {
  return 0;
}

void VideoSettings::SelectMode(int requestedWidth, int requestedHeight, int bits, int multiSample) {
  width = requestedWidth;
  height = requestedHeight;
  format = bits == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
  depthFormat = D3DFMT_D16;
  multiSampleType = multiSample;
  windowed = 0;
  changed = 1;
}

int BitsOfFormat(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 32 : 16;
}
