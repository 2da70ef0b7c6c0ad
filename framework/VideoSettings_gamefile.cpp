// VideoSettings: the selection file. "game.txt" is written with the depth in bits; "game.ini"
// is read with the depth as a format code (80, 77, 71).
#include <cstdio>

#include "VideoSettings.h"

namespace {

constexpr int kWordSize = 80;  // a word longer than 79 characters is cut there

int DepthBits(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16:
      return 16;
    case D3DFMT_D24X8:
      return 24;
    case D3DFMT_D32:
      return 32;
    default:
      return 0;
  }
}

// The next whitespace-separated word of file into word (empty at the end of the file).
void ReadWord(FILE* file, char (&word)[kWordSize]) {
  word[0] = '\0';
  if (std::fscanf(file, "%79s", word) != 1) {
    word[0] = '\0';
    return;
  }
  // The rest of an overlong word is not the next word.
  int c = 0;
  while ((c = std::fgetc(file)) != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
  }
}

}  // namespace

void VideoSettings::WriteGameFile() {
  FILE* file = std::fopen("game.txt", "w");
  if (file == nullptr) {
    return;
  }
  std::fprintf(file, "FullScreen=%s\n", windowed ? "0" : "1");
  std::fprintf(file, "Heigth=%i\n", height);
  std::fprintf(file, "Width=%i\n", width);
  std::fprintf(file, "BitCount=%i\n", BitsOfFormat(format));
  std::fprintf(file, "ZBuffer_Depth=%i\n", DepthBits(depthFormat));
  std::fprintf(file, "MultiSampleType=%i\n", multiSampleType);
  std::fclose(file);
}

void VideoSettings::SetDefaultSelection() {
  VideoDevice* device = CurrentDevice();
  if (device == nullptr) {
    return;
  }
  device->windowed = 0;
  if (device->multiSampleSupported[1] == 1) {  // table index 1 is type 2
    device->multiSampleType = 2;
  }
  if (device->d24x8Supported) {
    device->depthFormat = D3DFMT_D24X8;
  }
  SelectDisplayMode(device, 800, 600, 32);
  UpdateCurrent();
  WriteGameFile();
}

void VideoSettings::ReadGameFile() {
  FILE* file = std::fopen("game.ini", "r");
  if (file == nullptr) {
    SetDefaultSelection();
    return;
  }
  int fullScreen = 1, fileHeight = 0, fileWidth = 0, bits = 0, depth = 0, multiSample = -1;
  // Six words in this order; one that does not parse leaves its value.
  const struct {
    const char* pattern;
    int* value;
  } fields[] = {{"FullScreen=%i", &fullScreen}, {"Heigth=%d", &fileHeight}, {"Width=%d", &fileWidth},
                {"BitCount=%d", &bits},         {"ZBuffer_Depth=%d", &depth}, {"MultiSampleType=%d", &multiSample}};
  char word[kWordSize];
  for (const auto& field : fields) {
    ReadWord(file, word);
    std::sscanf(word, field.pattern, field.value);
  }
  std::fclose(file);

  VideoDevice* device = CurrentDevice();
  if (device == nullptr) {
    return;
  }
  if (fullScreen == 1) {
    device->windowed = 0;
  } else if (fullScreen == 0) {
    device->windowed = 1;
  }
  SelectMultiSample(device, multiSample);
  if (depth == D3DFMT_D16 && device->d16Supported) {
    device->depthFormat = D3DFMT_D16;
  } else if (depth == D3DFMT_D24X8 && device->d24x8Supported) {
    device->depthFormat = D3DFMT_D24X8;
  } else if (depth == D3DFMT_D32 && device->d32Supported) {
    device->depthFormat = D3DFMT_D32;
  }
  SelectDisplayMode(device, fileWidth, fileHeight, bits);
  UpdateCurrent();
}
