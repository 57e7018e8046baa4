extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstdint>
#include <new>

#include "platform/media/ffmpeg_input.h"
#include "platform/media/media_sound.h"
#include "platform/media/video_decoder.h"

namespace platform {
namespace {

constexpr AVRational kUnits{1, int(kMediaUnitsPerSecond)};

// A jump further ahead than this seeks instead of decoding every picture up to it.
constexpr int64_t kSeekAhead = 2 * kMediaUnitsPerSecond;

uint8_t Clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

uint32_t Rgb(int r, int g, int b) {
  return uint32_t(Clamp8(r)) << 16 | uint32_t(Clamp8(g)) << 8 | Clamp8(b);
}

// One pixel of BT.601 YCbCr, in limited (video) or full (JPEG) range, in 16.16 fixed point.
uint32_t FromYuv(int y, int u, int v, bool full) {
  int c = full ? y * 65536 : (y - 16) * 76309;
  int d = u - 128, e = v - 128;
  int kr = full ? 91881 : 104597, kgu = full ? 22554 : 25675, kgv = full ? 46802 : 53279,
      kb = full ? 116130 : 132201;
  return Rgb((c + kr * e + 32768) >> 16, (c - kgu * d - kgv * e + 32768) >> 16,
             (c + kb * d + 32768) >> 16);
}

// Turns a decoded picture into 0x00RRGGBB pixels; false for a pixel layout not read here.
bool Convert(const AVFrame* f, int width, int height, std::vector<uint32_t>& out) {
  out.assign(size_t(width) * size_t(height), 0);
  const int w = std::min(width, f->width), h = std::min(height, f->height);
  const auto fmt = static_cast<AVPixelFormat>(f->format);
  int cx = 0, cy = 0;  // chroma subsampling shifts
  bool full = f->color_range == AVCOL_RANGE_JPEG;
  switch (fmt) {
    case AV_PIX_FMT_YUVJ420P:
      full = true;
      [[fallthrough]];
    case AV_PIX_FMT_YUV420P:
      cx = cy = 1;
      break;
    case AV_PIX_FMT_YUVJ422P:
      full = true;
      [[fallthrough]];
    case AV_PIX_FMT_YUV422P:
      cx = 1;
      break;
    case AV_PIX_FMT_YUVJ444P:
      full = true;
      [[fallthrough]];
    case AV_PIX_FMT_YUV444P:
      break;
    case AV_PIX_FMT_GRAY8:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          int g = f->data[0][ptrdiff_t(y) * f->linesize[0] + x];
          out[size_t(y) * width + x] = Rgb(g, g, g);
        }
      return true;
    case AV_PIX_FMT_RGB24:
    case AV_PIX_FMT_BGR24:
    case AV_PIX_FMT_RGBA:
    case AV_PIX_FMT_BGRA:
    case AV_PIX_FMT_ARGB:
    case AV_PIX_FMT_ABGR:
    case AV_PIX_FMT_RGB0:
    case AV_PIX_FMT_BGR0:
    case AV_PIX_FMT_0RGB:
    case AV_PIX_FMT_0BGR: {
      const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(fmt);
      const int step = d->comp[0].step;
      const int ro = d->comp[0].offset, go = d->comp[1].offset, bo = d->comp[2].offset;
      for (int y = 0; y < h; ++y) {
        const uint8_t* row = f->data[0] + ptrdiff_t(y) * f->linesize[0];
        for (int x = 0; x < w; ++x) {
          const uint8_t* p = row + ptrdiff_t(x) * step;
          out[size_t(y) * width + x] = Rgb(p[ro], p[go], p[bo]);
        }
      }
      return true;
    }
    case AV_PIX_FMT_PAL8: {
      const uint32_t* palette = reinterpret_cast<const uint32_t*>(f->data[1]);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          out[size_t(y) * width + x] =
              palette[f->data[0][ptrdiff_t(y) * f->linesize[0] + x]] & 0xFFFFFF;
      return true;
    }
    default:
      return false;
  }
  for (int y = 0; y < h; ++y) {
    const uint8_t* ys = f->data[0] + ptrdiff_t(y) * f->linesize[0];
    const uint8_t* us = f->data[1] + ptrdiff_t(y >> cy) * f->linesize[1];
    const uint8_t* vs = f->data[2] + ptrdiff_t(y >> cy) * f->linesize[2];
    for (int x = 0; x < w; ++x)
      out[size_t(y) * width + x] = FromYuv(ys[x], us[x >> cx], vs[x >> cx], full);
  }
  return true;
}

struct Picture {
  int64_t start = 0;  // 100-ns units from the start of the stream
  std::vector<uint32_t> pixels;
};

class FfmpegVideoDecoder : public VideoDecoder {
 public:
  ~FfmpegVideoDecoder() override {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  bool Start(const VideoTrack& track) {
    format_ = OpenMediaInput(track.path);
    if (!format_) return false;
    stream_ = FindFilmStream(format_);
    if (stream_ < 0) return false;
    const AVStream* s = format_->streams[stream_];
    const AVCodec* decoder = avcodec_find_decoder(s->codecpar->codec_id);
    if (!decoder) return false;
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, s->codecpar) < 0) return false;
    codec_->thread_count = 1;  // the same pictures on every machine, and no threads of ours
    if (avcodec_open2(codec_, decoder, nullptr) < 0) return false;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) return false;
    width_ = track.width;
    height_ = track.height;
    timeBase_ = s->time_base;
    origin_ = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    return true;
  }

  const std::vector<uint32_t>* PictureAt(int64_t position) override {
    if (!current_) {
      // Nothing came of the last seek: the film holds no picture from there on.
      if (position >= noneFrom_) return nullptr;
      SeekTo(position);
    } else if (position < shownFrom_ || (next_ && position - next_->start > kSeekAhead)) {
      SeekTo(position);
    }
    Advance(position);
    return current_ ? &current_->pixels : nullptr;
  }

 private:
  // Decodes from the key picture before `position` to the picture shown at it.
  void SeekTo(int64_t position) {
    int64_t target = origin_ + av_rescale_q(position, kUnits, timeBase_);
    av_seek_frame(format_, stream_, target, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec_);
    draining_ = false;
    current_ = Decode(std::move(current_));
    next_ = current_ ? Decode(std::move(next_)) : nullptr;
    noneFrom_ = current_ ? INT64_MAX : position;
    // The first picture also stands for the moments before it starts.
    shownFrom_ = current_ ? std::min(position, current_->start) : 0;
    Advance(position);
  }

  // Moves on to the picture shown at `position`.
  void Advance(int64_t position) {
    while (current_ && next_ && next_->start <= position) {
      std::swap(current_, next_);
      next_ = Decode(std::move(next_));
      shownFrom_ = current_->start;
    }
  }

  // The next picture of the stream, in `reuse` when it is given; null at the end.
  std::unique_ptr<Picture> Decode(std::unique_ptr<Picture> reuse) {
    while (true) {
      int r = avcodec_receive_frame(codec_, frame_);
      if (r == 0) return Take(std::move(reuse));
      if (r == AVERROR_EOF || draining_) return nullptr;
      // The decoder wants more (or dropped a damaged picture): the next packet, or at the end
      // of the file whatever pictures it still holds.
      if (!SendPacket()) {
        avcodec_send_packet(codec_, nullptr);
        draining_ = true;
        if (avcodec_receive_frame(codec_, frame_) != 0) return nullptr;
        return Take(std::move(reuse));
      }
    }
  }

  // The picture just received.
  std::unique_ptr<Picture> Take(std::unique_ptr<Picture> reuse) {
    if (!reuse) reuse = std::make_unique<Picture>();
    int64_t pts = frame_->best_effort_timestamp;
    reuse->start =
        pts == AV_NOPTS_VALUE ? lastStart_ + 1 : av_rescale_q(pts - origin_, timeBase_, kUnits);
    lastStart_ = reuse->start;
    // A layout not read here shows black, as a window with nothing drawn in it.
    if (!Convert(frame_, width_, height_, reuse->pixels))
      std::fill(reuse->pixels.begin(), reuse->pixels.end(), 0u);
    av_frame_unref(frame_);
    return reuse;
  }

  // Feeds the decoder the next packet of the film; false at the end of the file.
  bool SendPacket() {
    while (av_read_frame(format_, packet_) >= 0) {
      bool ours = packet_->stream_index == stream_;
      if (ours) avcodec_send_packet(codec_, packet_);
      av_packet_unref(packet_);
      if (ours) return true;
    }
    return false;
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  AVRational timeBase_{1, 1};
  int64_t origin_ = 0;
  int64_t lastStart_ = 0;
  int64_t shownFrom_ = 0;         // the earliest moment the current picture is shown for
  int64_t noneFrom_ = INT64_MAX;  // a seek here found no picture
  bool draining_ = false;
  std::unique_ptr<Picture> current_;
  std::unique_ptr<Picture> next_;
};

}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const VideoTrack& track) {
  try {
    auto d = std::make_unique<FfmpegVideoDecoder>();
    if (!d->Start(track)) return nullptr;
    return d;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace platform
