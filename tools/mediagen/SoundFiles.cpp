/*
 * Turns interleaved float samples into an Ogg Vorbis stream in memory, or into 16-bit PCM. Samples
 * go to the Vorbis analysis in blocks, come back as packets, and are gathered by the Ogg stream
 * into pages whose header and body are appended to the output. The three header packets must go in
 * first, and the end of the audio must be signalled before the last drain and flush.
 */
#include "SoundFiles.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace mediagen {
namespace {

constexpr int kSerialNumber = 0x46656E6D;  // the same stream number on every run
constexpr size_t kBlockFrames = 4096;

void AppendPage(const ogg_page& page, std::vector<uint8_t>* out) {
  out->insert(out->end(), page.header, page.header + page.header_len);
  out->insert(out->end(), page.body, page.body + page.body_len);
}

// Everything the encoder has for the stream, as pages; `flush` forces out the last one.
void DrainPackets(vorbis_dsp_state* dsp, vorbis_block* block, ogg_stream_state* stream, std::vector<uint8_t>* out) {
  ogg_packet packet;
  ogg_page page;
  while (vorbis_analysis_blockout(dsp, block) == 1) {
    // The null packet leaves the output to the bitrate manager, from which the finished packets
    // are fetched below.
    vorbis_analysis(block, nullptr);
    vorbis_bitrate_addblock(block);
    while (vorbis_bitrate_flushpacket(dsp, &packet) == 1) {
      // The stream copies the packet's data, so the same packet variable can serve the next round.
      ogg_stream_packetin(stream, &packet);
      while (ogg_stream_pageout(stream, &page) != 0) AppendPage(page, out);
    }
  }
}

}  // namespace

std::vector<uint8_t> EncodeOgg(const Sound& sound, float quality, const char* title) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  // When the encoder refuses the settings only info has been set up, so it alone is cleared, and
  // the empty result tells the caller of the failure.
  if (vorbis_encode_init_vbr(&info, sound.channels, sound.rate, quality) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_comment_add_tag(&comment, "TITLE", title);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, kSerialNumber);

  ogg_packet header, commentHeader, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(page, &out);  // audio starts on a page of its own

  const size_t frames = sound.Frames();
  for (size_t at = 0; at < frames; at += kBlockFrames) {
    // The last block may be shorter: 10000 frames go in as 4096, 4096 and 1808.
    const size_t n = std::min(kBlockFrames, frames - at);
    // The buffer is requested anew for each block, since vorbis_analysis_wrote hands its contents
    // over to the encoder.
    float** buffer = vorbis_analysis_buffer(&dsp, int(n));
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < sound.channels; ++c) buffer[c][i] = sound.samples[(at + i) * size_t(sound.channels) + size_t(c)];
    vorbis_analysis_wrote(&dsp, int(n));
    DrainPackets(&dsp, &block, &stream, &out);
  }
  // Zero frames mark the end of the audio, which makes the encoder release the samples it still
  // holds and flag the last packet.
  vorbis_analysis_wrote(&dsp, 0);
  DrainPackets(&dsp, &block, &stream, &out);
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(page, &out);

  // Cleared in reverse order of setup, because the block refers to the dsp state and that state to
  // info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<int16_t> ToPcm16(const Sound& sound) {
  std::vector<int16_t> pcm(sound.samples.size());
  // Clamping first keeps the value within int16_t. The scale is symmetric, so -1 becomes -32767,
  // and 0.5 becomes 16384 as lround rounds halves away from zero.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(std::lround(std::clamp(sound.samples[i], -1.0f, 1.0f) * 32767.0f));
  return pcm;
}

}  // namespace mediagen
