// Image and sound file writers for the procedural media. Every writer is deterministic: the
// same canvas gives the same bytes. Each returns false (and says why on stderr) on failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace mediagen {

bool WriteJpeg(const std::string& path, const Canvas& canvas, int quality);
// Uncompressed 32-bit TGA with alpha, rows stored bottom-up.
bool WriteTga(const std::string& path, const Canvas& canvas);
// 24-bit BMP file (file header, BITMAPINFOHEADER, bottom-up rows padded to 4 bytes).
bool WriteBmp(const std::string& path, const Canvas& canvas);
// ICO file with one 32-bit image (with its AND mask).
bool WriteIco(const std::string& path, const Canvas& canvas);
// RIFF WAVE, PCM mono 16-bit.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t sampleRate);

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace mediagen
