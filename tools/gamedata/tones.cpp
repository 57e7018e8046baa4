/*
 * Generates sine tones as 16-bit mono samples and wraps them in memory as WAV or Ogg Vorbis files.
 * Both formats start from ToneSamples, so equal arguments give the same wave before encoding. The
 * WAV header is laid out by hand, while the Ogg path runs through libvorbis for packets and libogg
 * for pages.
 */
#include "gamedata/tones.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "common/bytes.h"

namespace gamedata {

std::vector<int16_t> ToneSamples(uint32_t rate, uint32_t hz, uint32_t ms) {
  // Multiplied in 64 bits, since 48000 * 100000 would overflow 32. A rate of 44100 and 500 ms give
  // 22050 frames.
  size_t frames = size_t(uint64_t(rate) * ms / 1000);
  // A two-hundredth of a second, 220 frames at 44100; at least 1, because it is a divisor below.
  size_t fade = std::max<size_t>(1, rate / 200);
  std::vector<int16_t> out(frames);
  for (size_t i = 0; i < frames; ++i) {
    // Rises from 0 and falls back at the end, so the tone does not click. One shorter than two
    // fades never reaches full level.
    double envelope = std::min({1.0, double(i) / double(fade), double(frames - i) / double(fade)});
    double phase = 2.0 * std::numbers::pi * double(hz) * double(i) / double(rate);
    out[i] = static_cast<int16_t>(std::lround(16383.0 * envelope * std::sin(phase)));
  }
  return out;
}

std::vector<uint8_t> ToneWav(uint32_t rate, uint32_t hz, uint32_t ms) {
  std::vector<int16_t> samples = ToneSamples(rate, hz, ms);
  uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out(44 + dataBytes);
  std::memcpy(&out[0], "RIFF", 4);
  // The RIFF size leaves out its first 8 bytes: 44 - 8 = 36 plus the data.
  StoreU32(&out[4], 36 + dataBytes);
  std::memcpy(&out[8], "WAVEfmt ", 8);
  StoreU32(&out[16], 16);
  StoreU16(&out[20], 1);  // PCM
  StoreU16(&out[22], 1);  // mono
  StoreU32(&out[24], rate);
  StoreU32(&out[28], rate * 2);
  StoreU16(&out[32], 2);
  StoreU16(&out[34], 16);
  std::memcpy(&out[36], "data", 4);
  StoreU32(&out[40], dataBytes);
  for (size_t i = 0; i < samples.size(); ++i) StoreI16(&out[44 + 2 * i], samples[i]);
  return out;
}

namespace {

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> ToneOgg(uint32_t rate, uint32_t hz, uint32_t ms) {
  std::vector<int16_t> samples = ToneSamples(rate, hz, ms);
  std::vector<uint8_t> out;

  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, long(rate), 0.4f) != 0) {
    // Only `info` has been set up so far, and the empty result tells the caller of the failure.
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);  // a fixed serial number keeps the file the same every build

  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  // The header packets must go in this order, and the flush below ends their page so that audio
  // starts on a fresh one, as Vorbis in Ogg requires.
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

  // Feed the samples in blocks, then mark the end, writing pages as they fill.
  const size_t kBlock = 1024;
  bool eos = false;
  for (size_t at = 0; !eos;) {
    size_t n = std::min(kBlock, samples.size() - at);
    if (n == 0) {
      // Zero samples tell the encoder that the input has ended, which lets it release the last
      // packets and mark the final one.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, int(n));
      for (size_t i = 0; i < n; ++i) buffer[0][i] = float(samples[at + i]) / 32768.0f;
      vorbis_analysis_wrote(&dsp, int(n));
      at += n;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        // pageout yields a page only when enough data has gathered, unlike the flush used for the
        // headers and the remainder.
        while (ogg_stream_pageout(&stream, &page) != 0) {
          AppendPage(out, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {
      // Everything is out; flush what remains.
      while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
      eos = true;
    }
  }

  // Torn down in reverse order of setup; `info` goes last because the encoder state refers to it.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace gamedata
