extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "harness/test_films.h"

namespace platform {
namespace {

// Owns the FFmpeg objects of one output file, so that an early return from the writers below
// releases them. The pointers start null and the free calls accept null, so a half-built Writer
// can be destroyed too.
struct Writer {
  AVFormatContext* out = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  ~Writer() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (out) {
      // The file is closed before its context goes; avformat_free_context also frees the streams,
      // so the two stream pointers are not released here.
      if (out->pb) avio_closep(&out->pb);
      avformat_free_context(out);
    }
  }

  // Hands one frame to the encoder and writes the packets that are ready. An encoder may hold
  // frames back, so a call can write none or several; a null `f` begins draining, which brings out
  // the rest.
  bool Send(AVCodecContext* c, AVStream* s, const AVFrame* f) {
    if (avcodec_send_frame(c, f) < 0) return false;
    while (avcodec_receive_packet(c, packet) == 0) {
      // The muxer may change the stream's time base when the header is written, so times are
      // converted for each packet: from 1/10 to 1/600, picture 3 goes from 3 to 180.
      av_packet_rescale_ts(packet, c->time_base, s->time_base);
      packet->stream_index = s->index;
      if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
    return true;
  }

  // The encoder of `id` (or of `name`) set up for the stream `s`; false when it is not here.
  bool OpenEncoder(AVCodecContext*& c, AVStream*& s, const AVCodec* codec) {
    if (!codec) return false;
    s = avformat_new_stream(out, nullptr);
    // This only allocates the context: the caller sets the format and then calls avcodec_open2.
    c = avcodec_alloc_context3(codec);
    if (!s || !c) return false;
    // Such containers keep the codec's setup data in their header instead of the packets, and the
    // encoder must know it before it is opened.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return true;
  }
};

struct Coding {
  FilmCodec codec;
  const char* encoder;
  AVPixelFormat layout;
  const char* container;
};

// A layout added here needs its own case in Fill, whose default leaves the pixels unset.
constexpr Coding kCodings[] = {
    {FilmCodec::MotionJpeg, "mjpeg", AV_PIX_FMT_YUVJ420P, "avi"},
    {FilmCodec::MsVideo1, "msvideo1", AV_PIX_FMT_RGB555LE, "avi"},
    {FilmCodec::Rpza, "rpza", AV_PIX_FMT_RGB555LE, "mov"},
    {FilmCodec::Smc, "smc", AV_PIX_FMT_PAL8, "mov"},
    {FilmCodec::H264TenBit, "libx264", AV_PIX_FMT_YUV420P10LE, "mov"},
};

// BT.601 luma and colour differences of a colour, each 0..255 (full range).
void Bt601(uint32_t rgb, double& y, double& u, double& v) {
  double r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  y = 0.299 * r + 0.587 * g + 0.114 * b;
  u = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
  v = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
}

// Picture `index` of the film, of one colour, in the encoder's layout.
void Fill(AVFrame* f, const TestFilm& film, size_t index) {
  const uint32_t rgb = film.colours[index];
  double y, u, v;
  Bt601(rgb, y, u, v);
  // Chroma planes are half size, rounded up so that an odd edge still has a sample: width 5 gives
  // 3.
  const int cw = (f->width + 1) / 2, ch = (f->height + 1) / 2;
  switch (f->format) {
    case AV_PIX_FMT_YUVJ420P:
      for (int row = 0; row < f->height; ++row)
        std::memset(f->data[0] + row * f->linesize[0], int(std::lround(y)), size_t(f->width));
      // Pure red gives v = 128 + 127.5 = 255.5, which rounds to 256 and would wrap to 0 as a byte,
      // hence the clamps.
      for (int row = 0; row < ch; ++row) {
        std::memset(f->data[1] + row * f->linesize[1], std::clamp(int(std::lround(u)), 0, 255),
                    size_t(cw));
        std::memset(f->data[2] + row * f->linesize[2], std::clamp(int(std::lround(v)), 0, 255),
                    size_t(cw));
      }
      break;
    case AV_PIX_FMT_YUV420P10LE: {
      // Limited range: luma 64..940, colour differences 64..960 about 512.
      auto luma = uint16_t(std::lround(4 * (16 + y * 219 / 255)));
      // The factor 4 takes 8-bit levels to ten bits. Pure red's v of 255.5 gives 4 * (128 + 112) =
      // 960, the top of the range, so no clamp is needed.
      auto cb = uint16_t(std::lround(4 * (128 + (u - 128) * 224 / 255)));
      auto cr = uint16_t(std::lround(4 * (128 + (v - 128) * 224 / 255)));
      for (int row = 0; row < f->height; ++row)
        std::fill_n(reinterpret_cast<uint16_t*>(f->data[0] + row * f->linesize[0]), f->width, luma);
      for (int row = 0; row < ch; ++row) {
        std::fill_n(reinterpret_cast<uint16_t*>(f->data[1] + row * f->linesize[1]), cw, cb);
        std::fill_n(reinterpret_cast<uint16_t*>(f->data[2] + row * f->linesize[2]), cw, cr);
      }
      break;
    }
    case AV_PIX_FMT_RGB555LE: {
      // Keeps the top five bits of each channel: 0xFF8000 gives 31, 16 and 0, the word 0x7E00.
      auto pixel = uint16_t((rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
      for (int row = 0; row < f->height; ++row)
        std::fill_n(reinterpret_cast<uint16_t*>(f->data[0] + row * f->linesize[0]), f->width,
                    pixel);
      break;
    }
    case AV_PIX_FMT_PAL8: {
      // One palette for the whole film, entry i the colour of picture i.
      auto* palette = reinterpret_cast<uint32_t*>(f->data[1]);
      // In this layout data[1] is the palette and data[0] holds one index a pixel; entries without
      // a picture stay opaque black.
      std::fill_n(palette, 256, 0xFF000000u);
      for (size_t i = 0; i < film.colours.size() && i < 256; ++i)
        palette[i] = 0xFF000000u | film.colours[i];
      for (int row = 0; row < f->height; ++row)
        std::memset(f->data[0] + row * f->linesize[0], int(index & 0xFF), size_t(f->width));
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Sets up the encoders, writes the header, encodes all the sound and then the pictures, drains
// both encoders and writes the trailer. Both streams must exist before the header, since the
// header describes them. A failure midway can leave a partial file at `path`.
bool WriteTestFilm(const std::filesystem::path& path, const TestFilm& film) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' reports are of no use to a test
  const Coding* coding = nullptr;
  for (const Coding& c : kCodings)
    if (c.codec == film.codec) coding = &c;
  if (!coding) return false;
  Writer w;
  std::string name = path.string();
  if (avformat_alloc_output_context2(&w.out, nullptr, coding->container, name.c_str()) < 0)
    return false;
  // An encoder that this FFmpeg build lacks is found as null, which OpenEncoder turns into false.
  if (!w.OpenEncoder(w.video, w.videoStream, avcodec_find_encoder_by_name(coding->encoder)))
    return false;
  w.video->width = film.width;
  w.video->height = film.height;
  // One tick is one picture, so a picture's index serves as its pts.
  w.video->time_base = AVRational{1, film.fps};
  w.video->framerate = AVRational{film.fps, 1};
  w.video->pix_fmt = coding->layout;
  w.video->thread_count = 1;
  // The longest and the shortest distance between key pictures are set alike, which fixes the
  // spacing for an encoder that honours both: 5 makes pictures 0, 5 and 10 key.
  if (film.keyInterval > 0) {
    w.video->gop_size = film.keyInterval;
    w.video->keyint_min = film.keyInterval;
    // No key picture where the picture changes.
    av_opt_set_int(w.video, "sc_threshold", 0, AV_OPT_SEARCH_CHILDREN);
  }
  if (film.codec == FilmCodec::MotionJpeg) {
    w.video->color_range = AVCOL_RANGE_JPEG;
    w.video->qmin = w.video->qmax = 2;  // near-lossless: the colours come back as written
  }
  if (film.codec == FilmCodec::H264TenBit) {
    // The range and matrix tags must agree with the formulas in Fill, or a decoder would turn the
    // samples into other colours.
    w.video->color_range = AVCOL_RANGE_MPEG;
    w.video->colorspace = AVCOL_SPC_SMPTE170M;
    av_opt_set(w.video->priv_data, "preset", "ultrafast", 0);
    av_opt_set_int(w.video->priv_data, "qp", 4, 0);
  }
  if (avcodec_open2(w.video, w.video->codec, nullptr) < 0) return false;
  // Copied only after opening, because opening can produce setup data that the container's header
  // needs.
  avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
  w.videoStream->time_base = w.video->time_base;

  // With no sound rate `w.audio` stays null, and the later sound steps are skipped on that.
  if (film.soundRate) {
    if (!w.OpenEncoder(w.audio, w.audioStream, avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE)))
      return false;
    w.audio->sample_rate = int(film.soundRate);
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&w.audio->ch_layout, 1);
    w.audio->time_base = AVRational{1, int(film.soundRate)};
    if (avcodec_open2(w.audio, w.audio->codec, nullptr) < 0) return false;
    avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
    w.audioStream->time_base = w.audio->time_base;
  }
  if (avio_open(&w.out->pb, name.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(w.out, nullptr) < 0) return false;
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.frame || !w.packet) return false;

  // The sound first in pieces of a tenth of a second, then the pictures; the muxer
  // interleaves them by time.
  const int64_t samples = film.soundMs ? int64_t(film.soundMs) * film.soundRate / 1000
                                       : int64_t(film.colours.size()) * film.soundRate / film.fps;
  // At the default rates 20 pictures make 20 * 22050 / 10 = 44100 samples, sent in 20 pieces of
  // 2205.
  for (int64_t at = 0; w.audio && at < samples;) {
    int n = int(std::min<int64_t>(samples - at, film.soundRate / 10));
    // Gives up the last buffer, which the encoder may still hold, and resets the frame's fields,
    // so format and size must be set again before av_frame_get_buffer reads them.
    av_frame_unref(w.frame);
    w.frame->format = AV_SAMPLE_FMT_S16;
    w.frame->sample_rate = int(film.soundRate);
    w.frame->nb_samples = n;
    av_channel_layout_default(&w.frame->ch_layout, 1);
    if (av_frame_get_buffer(w.frame, 0) < 0) return false;
    auto* s = reinterpret_cast<int16_t*>(w.frame->data[0]);
    // The phase follows `at + i`, the place in the whole track, so the tone runs on without a jump
    // between pieces.
    for (int i = 0; i < n; ++i)
      s[i] =
          int16_t(std::lround(12000 * std::sin(2 * M_PI * 440 * double(at + i) / film.soundRate)));
    // Counted in samples, as the time base of 1/soundRate requires.
    w.frame->pts = at;
    if (!w.Send(w.audio, w.audioStream, w.frame)) return false;
    at += n;
  }
  for (size_t i = 0; i < film.colours.size(); ++i) {
    av_frame_unref(w.frame);
    w.frame->format = coding->layout;
    w.frame->width = film.width;
    w.frame->height = film.height;
    w.frame->color_range = w.video->color_range;
    w.frame->colorspace = w.video->colorspace;
    if (av_frame_get_buffer(w.frame, 0) < 0) return false;
    Fill(w.frame, film, i);
    w.frame->pts = int64_t(i);
    if (!w.Send(w.video, w.videoStream, w.frame)) return false;
  }
  // Null frames drain the encoders; without this, pictures still held back would be missing from
  // the file.
  if (!w.Send(w.video, w.videoStream, nullptr)) return false;
  if (w.audio && !w.Send(w.audio, w.audioStream, nullptr)) return false;
  return av_write_trailer(w.out) == 0;
}

// Overwrites the duration in the movie header in place, so the file keeps its size and no offset
// inside it moves. The tracks' own durations are left alone. When the header is not found, has
// another version or the duration needs more than 32 bits, it returns false before the file is
// opened for writing.
bool ClaimQuickTimeDuration(const std::filesystem::path& path, uint32_t seconds) {
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // QuickTime stores its numbers with the high byte first.
  auto be32 = [&](size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
           uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
  };
  static const char kMovieHeader[] = "mvhd";
  auto it = std::search(bytes.begin(), bytes.end(), kMovieHeader, kMovieHeader + 4);
  // Version 0 only: version and flags, two dates, the time scale, then the duration.
  size_t at = size_t(it - bytes.begin()) + 4;
  // `at` is the byte after the tag; the time scale lies 12 bytes on and the duration 16, so 20
  // bytes must remain.
  if (it == bytes.end() || at + 20 > bytes.size() || bytes[at] != 0) return false;
  // The duration is in units of the time scale: at 1000 units a second, 90 seconds are 90000,
  // stored as the bytes 00 01 5F 90.
  uint64_t units = uint64_t(be32(at + 12)) * seconds;
  if (units > UINT32_MAX) return false;
  for (int i = 0; i < 4; ++i) bytes[at + 16 + size_t(i)] = uint8_t(units >> (24 - 8 * i));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// Follows the same order as WriteTestFilm with a sound stream alone, walking through the runs as
// it fills the blocks.
bool WriteTestTune(const std::filesystem::path& path, const TestTune& tune) {
  constexpr int kRate = 44100;
  Writer w;
  std::string name = path.string();
  av_log_set_level(AV_LOG_ERROR);
  const char* container = tune.vorbis ? "ogg" : "flac";
  // The FLAC encoder takes interleaved 16-bit samples and libvorbis planar floats; the filling
  // loop must follow this choice.
  const AVSampleFormat layout = tune.vorbis ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
  if (avformat_alloc_output_context2(&w.out, nullptr, container, name.c_str()) < 0) return false;
  if (!w.OpenEncoder(w.audio, w.audioStream,
                     tune.vorbis ? avcodec_find_encoder_by_name("libvorbis")
                                 : avcodec_find_encoder(AV_CODEC_ID_FLAC)))
    return false;
  w.audio->sample_rate = kRate;
  w.audio->sample_fmt = layout;
  av_channel_layout_default(&w.audio->ch_layout, tune.channels);
  w.audio->time_base = AVRational{1, kRate};
  w.audio->compression_level = 0;  // runs of one level code as constants at any level
  if (avcodec_open2(w.audio, w.audio->codec, nullptr) < 0) return false;
  avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
  w.audioStream->time_base = w.audio->time_base;
  if (avio_open(&w.out->pb, name.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(w.out, nullptr) < 0) return false;
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  if (!w.frame || !w.packet) return false;
  // Whole blocks of the encoder's size, the last one shorter: a run may end inside a block.
  const int block = w.audio->frame_size > 0 ? w.audio->frame_size : 4096;
  int64_t total = 0;
  for (const TestTune::Run& run : tune.runs) total += int64_t(run.seconds) * kRate;
  size_t run = 0;
  // The first sample after the current run: runs of 1 and 2 seconds put it at 44100, then at
  // 132300. Without runs `total` is 0 and the loop never indexes the list.
  int64_t runEnd = tune.runs.empty() ? 0 : int64_t(tune.runs[0].seconds) * kRate;
  for (int64_t at = 0; at < total;) {
    int n = int(std::min<int64_t>(total - at, block));
    av_frame_unref(w.frame);
    w.frame->format = layout;
    w.frame->sample_rate = kRate;
    w.frame->nb_samples = n;
    av_channel_layout_default(&w.frame->ch_layout, tune.channels);
    if (av_frame_get_buffer(w.frame, 0) < 0) return false;
    for (int i = 0; i < n; ++i) {
      // A loop rather than a single step, so that runs of zero seconds are passed over.
      while (at + i >= runEnd && run + 1 < tune.runs.size())
        runEnd += int64_t(tune.runs[++run].seconds) * kRate;
      const int16_t level = tune.runs[run].level;
      for (int c = 0; c < tune.channels; ++c) {
        // Planar samples have a buffer for each channel, while interleaved ones share data[0]: in
        // stereo, sample i sits at 2i and 2i + 1. Level 16384 becomes 0.5 as a float.
        if (tune.vorbis)
          reinterpret_cast<float*>(w.frame->data[c])[i] = float(level) / 32768.0f;
        else
          reinterpret_cast<int16_t*>(w.frame->data[0])[tune.channels * i + c] = level;
      }
    }
    w.frame->pts = at;
    if (!w.Send(w.audio, w.audioStream, w.frame)) return false;
    at += n;
  }
  if (!w.Send(w.audio, w.audioStream, nullptr)) return false;
  return av_write_trailer(w.out) == 0;
}

}  // namespace platform
