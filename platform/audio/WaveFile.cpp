// RIFF WAVE PCM: a bounded walk over the chunks of a file held in memory.
#include <cstring>

#include "AudioFormats.h"

namespace audio {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr size_t kRiffHeaderBytes = 12;  // "RIFF", size, "WAVE"
constexpr size_t kChunkHeaderBytes = 8;  // id, size
constexpr size_t kPcmFormatBytes = 16;   // the fields of "fmt " we read

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool IdIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

FormatStatus ReadFormatChunk(const uint8_t* body, size_t bodyBytes, PcmFormat* format) {
  if (bodyBytes < kPcmFormatBytes) return FormatStatus::Damaged;
  const uint16_t tag = Le16(body);
  const uint16_t channels = Le16(body + 2);
  const uint32_t rate = Le32(body + 4);
  const uint16_t blockAlign = Le16(body + 12);
  const uint16_t bits = Le16(body + 14);
  if (tag != kFormatPcm) return FormatStatus::Unsupported;
  if (channels < 1 || channels > 2 || (bits != 8 && bits != 16)) return FormatStatus::Unsupported;
  if (rate < 1000 || rate > 192000) return FormatStatus::Unsupported;
  format->channels = channels;
  format->bitsPerSample = bits;
  format->rate = int(rate);
  if (blockAlign != format->FrameBytes()) return FormatStatus::Damaged;
  return FormatStatus::Ok;
}

}  // namespace

bool LooksLikeWave(const uint8_t* data, size_t size) {
  return size >= kRiffHeaderBytes && IdIs(data, "RIFF") && IdIs(data + 8, "WAVE");
}

FormatStatus ParseWave(const uint8_t* data, size_t size, WaveLayout* layout) {
  if (!LooksLikeWave(data, size)) return FormatStatus::NotThisFormat;
  // The RIFF size is not trusted (writers that stream leave it wrong): the data we hold is the
  // bound of every chunk.
  const size_t end = size;

  bool haveFormat = false;
  size_t at = kRiffHeaderBytes;
  while (end - at >= kChunkHeaderBytes) {
    const uint8_t* chunk = data + at;
    const size_t declared = Le32(chunk + 4);
    const size_t available = end - at - kChunkHeaderBytes;
    const uint8_t* body = chunk + kChunkHeaderBytes;
    if (IdIs(chunk, "fmt ")) {
      if (declared > available) return FormatStatus::Damaged;
      const FormatStatus status = ReadFormatChunk(body, declared, &layout->format);
      if (status != FormatStatus::Ok) return status;
      haveFormat = true;
    } else if (IdIs(chunk, "data")) {
      if (!haveFormat) return FormatStatus::Damaged;
      // A writer that stopped early leaves a short last chunk: play what is there.
      const size_t bytes = declared < available ? declared : available;
      const size_t frameBytes = size_t(layout->format.FrameBytes());
      layout->dataOffset = size_t(body - data);
      layout->dataBytes = bytes / frameBytes * frameBytes;
      return layout->dataBytes > 0 ? FormatStatus::Ok : FormatStatus::Damaged;
    }
    if (declared > available) return FormatStatus::Damaged;
    const size_t padded = declared + (declared & 1);  // chunks are word aligned
    if (padded >= available) break;
    at += kChunkHeaderBytes + padded;
  }
  return FormatStatus::Damaged;  // no "data" chunk
}

FormatStatus DecodeWave(const uint8_t* data, size_t size, PcmData* out) {
  WaveLayout layout;
  const FormatStatus status = ParseWave(data, size, &layout);
  if (status != FormatStatus::Ok) return status;
  if (layout.dataBytes > kMaxDecodedBytes) return FormatStatus::TooLarge;
  out->format = layout.format;
  out->bytes.assign(data + layout.dataOffset, data + layout.dataOffset + layout.dataBytes);
  return FormatStatus::Ok;
}

}  // namespace audio
