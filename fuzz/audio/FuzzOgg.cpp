// Any bytes through the Ogg Vorbis reader, whole and as a stream that rewinds once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AudioFormats.h"

// Decodes the input whole, trapping if a success leaves a partial frame, then again through
// StreamDecoder in blocks of 1024 frames.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  audio::PcmData pcm;
  if (audio::DecodeOgg(data, size, &pcm) == audio::FormatStatus::Ok && pcm.bytes.size() % size_t(pcm.format.FrameBytes()) != 0)
    __builtin_trap();
  audio::StreamDecoder stream;
  if (audio::LooksLikeOgg(data, size) && stream.Open(data, size) == audio::FormatStatus::Ok) {
    std::vector<uint8_t> block(1024 * size_t(stream.Format().FrameBytes()));
    size_t frames = 0;
    // The second pass reads after Rewind; frames is not reset between passes, so the limit covers
    // both together.
    for (int pass = 0; pass < 2 && frames < 4000000; ++pass) {
      for (size_t got; (got = stream.Read(block.data(), 1024)) > 0 && frames < 4000000;) frames += got;
      stream.Rewind();
    }
  }
  return 0;
}
