// Frames as PNG files, for FENMARROW_CAPTURE.
#pragma once

#include <cstdint>
#include <string>

namespace d3d8impl {

// rgb: width x height pixels of three bytes, top row first. False (with a warning) on failure.
bool WritePng(const std::string& path, const uint8_t* rgb, unsigned width, unsigned height);

}  // namespace d3d8impl
