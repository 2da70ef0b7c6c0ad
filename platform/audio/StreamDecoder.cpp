// Streams read their data a block at a time: WAVE frames straight from memory, Ogg through the
// decoder.
#include <cstring>

#include "AudioFormats.h"

namespace audio {

// Whether ogg_ is set decides which path Read and Rewind take.
FormatStatus StreamDecoder::Open(const uint8_t* data, size_t size) {
  if (data == nullptr) return FormatStatus::NotThisFormat;
  if (LooksLikeOgg(data, size)) {
    ogg_ = std::make_unique<OggDecoder>();
    const FormatStatus status = ogg_->Open(data, size);
    if (status != FormatStatus::Ok) return status;
    format_ = ogg_->Format();
    return FormatStatus::Ok;
  }
  WaveLayout layout;
  const FormatStatus status = ParseWave(data, size, &layout);
  if (status != FormatStatus::Ok) return status;
  format_ = layout.format;
  // Points into the caller's data without copying, so that memory must stay in place as long as
  // the decoder reads.
  pcm_ = data + layout.dataOffset;
  pcmBytes_ = layout.dataBytes;
  position_ = 0;
  return FormatStatus::Ok;
}

size_t StreamDecoder::Read(uint8_t* out, size_t frames) {
  if (ogg_ != nullptr) return ogg_->Read(reinterpret_cast<int16_t*>(out), frames);
  const size_t frameBytes = size_t(format_.FrameBytes());
  if (frameBytes == 0) return 0;
  size_t bytes = frames * frameBytes;
  // Near the end the request is cut to what is left: with 4-byte frames and 40 bytes remaining,
  // asking for 100 frames returns 10. At the end the result is 0, which FillBuffer takes as out of
  // data.
  if (bytes > pcmBytes_ - position_) bytes = pcmBytes_ - position_;
  std::memcpy(out, pcm_ + position_, bytes);
  position_ += bytes;
  return bytes / frameBytes;
}

bool StreamDecoder::Rewind() {
  if (ogg_ != nullptr) return ogg_->Rewind();
  position_ = 0;
  return true;
}

}  // namespace audio
