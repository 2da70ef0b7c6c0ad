// Any bytes through the RIFF WAVE reader, whole and as a stream read in blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "AudioFormats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  audio::PcmData pcm;
  if (audio::DecodeWave(data, size, &pcm) == audio::FormatStatus::Ok &&
      pcm.bytes.size() % size_t(pcm.format.FrameBytes()) != 0)
    __builtin_trap();
  audio::StreamDecoder stream;
  if (audio::LooksLikeWave(data, size) && stream.Open(data, size) == audio::FormatStatus::Ok) {
    std::vector<uint8_t> block(1024 * size_t(stream.Format().FrameBytes()));
    for (int pass = 0; pass < 2; ++pass) {
      while (stream.Read(block.data(), 1024) > 0) {
      }
      stream.Rewind();
    }
  }
  return 0;
}
