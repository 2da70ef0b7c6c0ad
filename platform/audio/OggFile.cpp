// Ogg Vorbis from memory through libvorbisfile, decoded to 16-bit PCM.
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

#include "AudioFormats.h"

namespace audio {

// The memory the decoder reads and its read position; vorbisfile reaches it through the
// callbacks below.
struct OggDecoder::State {
  const uint8_t* data = nullptr;
  size_t size = 0;
  // Stays within 0..size; the callbacks rely on this when they subtract it from size.
  size_t position = 0;
  OggVorbis_File file{};
  // True once vorbisfile holds resources that ov_clear must release.
  bool open = false;
};

namespace {

// Follows fread: only whole items are copied, and 0 means the end.
size_t ReadMemory(void* buffer, size_t size, size_t count, void* source) {
  auto* state = static_cast<OggDecoder::State*>(source);
  if (size == 0) return 0;
  const size_t left = state->size - state->position;
  size_t items = count;
  // Dividing avoids the overflow that count * size could cause. With 10 bytes left, size 4 and
  // count 5, two items are copied and 2 bytes remain unread.
  if (items > left / size) items = left / size;
  std::memcpy(buffer, state->data + state->position, items * size);
  state->position += items * size;
  return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
  auto* state = static_cast<OggDecoder::State*>(source);
  ogg_int64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = ogg_int64_t(state->position); break;
    case SEEK_END: base = ogg_int64_t(state->size); break;
    default: return -1;
  }
  // Compared without adding first, so an extreme offset cannot overflow. With size 100 and
  // position 40, SEEK_CUR accepts -40 to 60; the end itself is allowed, as vorbisfile seeks there
  // to learn the length. A refused seek leaves the position alone.
  if (offset < -base || offset > ogg_int64_t(state->size) - base) return -1;
  state->position = size_t(base + offset);
  return 0;
}

long TellMemory(void* source) { return long(static_cast<OggDecoder::State*>(source)->position); }

// The close callback is null because the memory belongs to the caller.
const ov_callbacks kMemoryCallbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};

// Arguments for ov_read; the sample width is given in bytes.
constexpr int kLittleEndian = 0, kSixteenBit = 2, kSigned = 1;

}  // namespace

bool LooksLikeOgg(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "OggS", 4) == 0; }

OggDecoder::OggDecoder() : state_(std::make_unique<State>()) {}

OggDecoder::~OggDecoder() {
  if (state_->open) ov_clear(&state_->file);
}

FormatStatus OggDecoder::Open(const uint8_t* data, size_t size) {
  if (!LooksLikeOgg(data, size)) return FormatStatus::NotThisFormat;
  state_->data = data;
  state_->size = size;
  state_->position = 0;
  // vorbisfile keeps this State pointer for its callbacks, so the State must not move; it lives on
  // the heap and the decoder cannot be copied.
  if (ov_open_callbacks(state_.get(), &state_->file, nullptr, 0, kMemoryCallbacks) != 0) return FormatStatus::Damaged;
  // Set before the format checks, so that a file they reject is still cleared by the destructor.
  state_->open = true;
  const vorbis_info* info = ov_info(&state_->file, -1);
  if (info == nullptr) return FormatStatus::Damaged;
  if (info->channels < 1 || info->channels > 2) return FormatStatus::Unsupported;
  if (info->rate < 1000 || info->rate > 192000) return FormatStatus::Unsupported;
  format_.channels = info->channels;
  format_.bitsPerSample = 16;
  format_.rate = int(info->rate);
  return FormatStatus::Ok;
}

size_t OggDecoder::Read(int16_t* out, size_t frames) {
  if (!state_->open || damaged_) return 0;
  const size_t frameBytes = size_t(format_.FrameBytes());
  char* bytes = reinterpret_cast<char*>(out);
  size_t done = 0;
  const size_t wanted = frames * frameBytes;
  // ov_read often returns less than was asked for, so it is called until the block is full or the
  // data ends.
  while (done < wanted) {
    int section = 0;
    const long got = ov_read(&state_->file, bytes + done, int(wanted - done > 65536 ? 65536 : wanted - done),
                             kLittleEndian, kSixteenBit, kSigned, &section);
    if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
    if (got < 0) {
      damaged_ = true;
      break;
    }
    if (got == 0) break;
    // A chained file whose later links change the format cannot be played as one stream.
    const vorbis_info* info = ov_info(&state_->file, section);
    // Checked before the new bytes are counted, so samples in the other format are never returned.
    if (info == nullptr || info->channels != format_.channels || info->rate != format_.rate) {
      damaged_ = true;
      break;
    }
    done += size_t(got);
  }
  // Frames decoded before a failure are still returned; the next call then gives 0 because
  // damaged_ is set.
  return done / frameBytes;
}

bool OggDecoder::Rewind() {
  if (!state_->open) return false;
  // Damage further on does not prevent playing the good part again, so the flag is dropped.
  damaged_ = false;
  // If the seek by sample fails, going back to byte 0 is tried before giving up.
  return ov_pcm_seek(&state_->file, 0) == 0 || ov_raw_seek(&state_->file, 0) == 0;
}

FormatStatus DecodeOgg(const uint8_t* data, size_t size, PcmData* out) {
  OggDecoder decoder;
  const FormatStatus status = decoder.Open(data, size);
  if (status != FormatStatus::Ok) return status;
  out->format = decoder.Format();
  const size_t frameBytes = size_t(out->format.FrameBytes());
  constexpr size_t kChunkFrames = 16384;
  out->bytes.clear();
  for (;;) {
    // Tested before the buffer grows. A stereo chunk is 16384 * 4 = 65536 bytes, so 4096 of them
    // fit in the limit.
    if (out->bytes.size() + kChunkFrames * frameBytes > kMaxDecodedBytes) return FormatStatus::TooLarge;
    const size_t at = out->bytes.size();
    out->bytes.resize(at + kChunkFrames * frameBytes);
    const size_t got = decoder.Read(reinterpret_cast<int16_t*>(out->bytes.data() + at), kChunkFrames);
    // Cuts off the part of the chunk that was not filled. A short chunk does not end the loop;
    // only an empty read does.
    out->bytes.resize(at + got * frameBytes);
    if (got == 0) break;
  }
  // Damage after some good data leaves what decoded before it.
  return out->bytes.empty() ? FormatStatus::Damaged : FormatStatus::Ok;
}

FormatStatus DecodeSound(const uint8_t* data, size_t size, PcmData* out) {
  // The checks below look only at the size before reading, so null has to be caught first.
  if (data == nullptr) return FormatStatus::NotThisFormat;
  if (LooksLikeOgg(data, size)) return DecodeOgg(data, size, out);
  if (LooksLikeWave(data, size)) return DecodeWave(data, size, out);
  return FormatStatus::NotThisFormat;
}

}  // namespace audio
