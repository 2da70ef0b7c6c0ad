// The sound formats the audio library reads: RIFF WAVE PCM (WaveFile.cpp) and Ogg Vorbis
// (OggFile.cpp, through libvorbisfile), from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace audio {

enum class FormatStatus {
  Ok,
  NotThisFormat,  // the data does not start like this format at all
  Damaged,        // it does, but a header or chunk is broken or truncated
  Unsupported,    // a valid file of a kind the library does not play (compressed WAVE, 6 channels)
  TooLarge,       // decoding would exceed kMaxDecodedBytes
};

// Decoded samples never take more than this (a damaged header cannot make us allocate more).
constexpr size_t kMaxDecodedBytes = size_t(256) << 20;

// Interleaved PCM: 8-bit unsigned or 16-bit signed little-endian samples.
struct PcmFormat {
  int channels = 0;      // 1 or 2
  int bitsPerSample = 0; // 8 or 16
  int rate = 0;          // frames per second, 1000..192000
  int FrameBytes() const { return channels * bitsPerSample / 8; }
};

struct PcmData {
  PcmFormat format;
  std::vector<uint8_t> bytes;  // whole frames
};

// --- RIFF WAVE -------------------------------------------------------------------------------
// Where the PCM of a WAVE file lies inside the caller's data.
struct WaveLayout {
  PcmFormat format;
  size_t dataOffset = 0;  // first byte of the "data" chunk's samples
  size_t dataBytes = 0;   // whole frames only; a chunk cut short by the end of the file is
                          // taken up to its last whole frame
};
// Walks the chunks ("fmt " before "data"; others are skipped), each bounded by the data.
// Format tag 1 (PCM) only, 1 or 2 channels, 8 or 16 bits.
FormatStatus ParseWave(const uint8_t* data, size_t size, WaveLayout* layout);
FormatStatus DecodeWave(const uint8_t* data, size_t size, PcmData* out);

// --- Ogg Vorbis ------------------------------------------------------------------------------
// Decodes to 16-bit PCM from memory the caller keeps for the decoder's life.
class OggDecoder {
 public:
  OggDecoder();
  ~OggDecoder();
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;

  FormatStatus Open(const uint8_t* data, size_t size);
  const PcmFormat& Format() const { return format_; }
  // Up to `frames` frames into `out`; 0 at the end of the data or on damage that cannot be
  // decoded past (Damaged() then says so).
  size_t Read(int16_t* out, size_t frames);
  // Back to the first frame; false when the data cannot be rewound.
  bool Rewind();
  bool Damaged() const { return damaged_; }

  struct State;  // the decoder's memory and vorbisfile's handle (OggFile.cpp)

 private:
  std::unique_ptr<State> state_;
  PcmFormat format_;
  bool damaged_ = false;
};

FormatStatus DecodeOgg(const uint8_t* data, size_t size, PcmData* out);

// --- Streaming either format -------------------------------------------------------------------
// Frames of a WAVE or Ogg file in the caller's memory, a block at a time, for streams.
class StreamDecoder {
 public:
  FormatStatus Open(const uint8_t* data, size_t size);
  const PcmFormat& Format() const { return format_; }
  // Up to `frames` whole frames of the format into `out`; 0 at the end.
  size_t Read(uint8_t* out, size_t frames);
  bool Rewind();

 private:
  std::unique_ptr<OggDecoder> ogg_;  // null for WAVE
  PcmFormat format_;
  const uint8_t* pcm_ = nullptr;     // WAVE: the "data" chunk's frames
  size_t pcmBytes_ = 0;
  size_t position_ = 0;              // WAVE: bytes of pcm_ already read
};

// Either format, told apart by its first bytes.
FormatStatus DecodeSound(const uint8_t* data, size_t size, PcmData* out);
bool LooksLikeOgg(const uint8_t* data, size_t size);
bool LooksLikeWave(const uint8_t* data, size_t size);

}  // namespace audio
