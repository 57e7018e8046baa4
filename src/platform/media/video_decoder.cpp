extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/media/ffmpeg_input.h"
#include "platform/media/media_sound.h"
#include "platform/media/video_decoder.h"

namespace platform {
namespace {

constexpr AVRational kUnits{1, int(kMediaUnitsPerSecond)};

// A jump further ahead than this seeks instead of decoding every picture up to it.
constexpr int64_t kSeekAhead = 2 * kMediaUnitsPerSecond;

// Turns decoded pictures of any layout into 0x00RRGGBB pixels of the film's size, with the
// same results on every machine: bit-exact arithmetic with accurate rounding, and the
// picture's own colour matrix and range.
class PictureConverter {
 public:
  ~PictureConverter() { sws_freeContext(context_); }

  bool Convert(const AVFrame* f, int width, int height, std::vector<uint32_t>& out) {
    out.resize(size_t(width) * size_t(height));
    const auto layout = static_cast<AVPixelFormat>(f->format);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(layout);
    if (!d || f->width <= 0 || f->height <= 0) return false;
    const Key key{f->width, f->height, width, height, layout, f->colorspace, f->color_range};
    if (!context_ || !(key == key_)) {
      sws_freeContext(context_);
      key_ = key;
      context_ = sws_getContext(f->width, f->height, layout, width, height, AV_PIX_FMT_0RGB32,
                                kFlags, nullptr, nullptr, nullptr);
      if (!context_) return false;
      if (!(d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL))) {
        // Pictures that say nothing of their range are full range when their layout is the
        // JPEG one, or grey, and video range otherwise.
        const bool jpegLayout = layout == AV_PIX_FMT_YUVJ420P || layout == AV_PIX_FMT_YUVJ422P ||
                                layout == AV_PIX_FMT_YUVJ444P || layout == AV_PIX_FMT_YUVJ440P ||
                                layout == AV_PIX_FMT_YUVJ411P;
        const bool grey = d->nb_components <= 2;
        const bool full = f->color_range == AVCOL_RANGE_JPEG ||
                          (f->color_range == AVCOL_RANGE_UNSPECIFIED && (jpegLayout || grey));
        sws_setColorspaceDetails(context_, sws_getCoefficients(f->colorspace), full ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
      }
    }
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.data()), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    if (sws_scale(context_, f->data, f->linesize, 0, f->height, planes, strides) != height)
      return false;
    // The padding byte comes out opaque; the window's pixels keep it clear.
    for (uint32_t& p : out) p &= 0xFFFFFF;
    return true;
  }

 private:
  static constexpr int kFlags =
      SWS_BILINEAR | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP | SWS_BITEXACT | SWS_ACCURATE_RND;
  // What the context was made for: a picture of another size, layout or colour makes anew.
  struct Key {
    int width, height, outWidth, outHeight;
    AVPixelFormat layout;
    AVColorSpace matrix;
    AVColorRange range;
    bool operator==(const Key&) const = default;
  };
  SwsContext* context_ = nullptr;
  Key key_{};
};

// A decoded picture, turned into pixels only once it is shown: a seek decodes every picture
// from the key picture before its target, and converting them all would cost more than the
// decoding.
struct Picture {
  Picture() : frame(av_frame_alloc()) {
    if (!frame) throw std::bad_alloc();
  }
  ~Picture() { av_frame_free(&frame); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int64_t start = 0;  // 100-ns units from the start of the stream
  AVFrame* frame;     // as decoded, until it is converted
  std::vector<uint32_t> pixels;
  bool converted = false;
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
    // A palettized film's palette comes with its first packet, which the probing of the
    // file read already: it is taken from there, as a seek would drop it.
    MediaStep step;
    while (av_read_frame(format_, packet_) >= 0) {
      bool ours = packet_->stream_index == stream_;
      if (ours) KeepPalette(packet_);
      av_packet_unref(packet_);
      if (ours) break;
    }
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
    if (!current_) return nullptr;
    Show(*current_);
    return &current_->pixels;
  }

 private:
  // Decodes from the key picture before `position` to the picture shown at it.
  void SeekTo(int64_t position) {
    int64_t target = origin_ + av_rescale_q(position, kUnits, timeBase_);
    SeekFrameOf(format_, stream_, target, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec_);
    resendPalette_ = true;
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

  // The picture just received, kept as decoded.
  std::unique_ptr<Picture> Take(std::unique_ptr<Picture> reuse) {
    if (!reuse) reuse = std::make_unique<Picture>();
    int64_t pts = frame_->best_effort_timestamp;
    reuse->start =
        pts == AV_NOPTS_VALUE ? lastStart_ + 1 : av_rescale_q(pts - origin_, timeBase_, kUnits);
    lastStart_ = reuse->start;
    av_frame_unref(reuse->frame);
    av_frame_move_ref(reuse->frame, frame_);
    reuse->converted = false;
    return reuse;
  }

  // Turns the picture into pixels the first time it is shown, and lets its decoded frame go.
  void Show(Picture& p) {
    if (p.converted) return;
    ++converted_;
    // A layout not read here shows black, as a window with nothing drawn in it.
    if (!converter_.Convert(p.frame, width_, height_, p.pixels))
      std::fill(p.pixels.begin(), p.pixels.end(), 0u);
    av_frame_unref(p.frame);
    p.converted = true;
  }

  // Notes the palette a packet brings; true when it brings one.
  bool KeepPalette(const AVPacket* p) {
    size_t size = 0;
    const uint8_t* palette = av_packet_get_side_data(p, AV_PKT_DATA_PALETTE, &size);
    if (!palette || size != palette_.size()) return false;
    std::memcpy(palette_.data(), palette, size);
    hasPalette_ = true;
    return true;
  }

  // Feeds the decoder the next packet of the film; false at the end of the file. The first
  // packet after a seek brings the palette again, as the file gave it only once.
  bool SendPacket() {
    if (!ReadPacketOf(format_, packet_, stream_)) return false;
    if (!KeepPalette(packet_) && resendPalette_ && hasPalette_) {
      if (uint8_t* p = av_packet_new_side_data(packet_, AV_PKT_DATA_PALETTE, palette_.size()))
        std::memcpy(p, palette_.data(), palette_.size());
    }
    resendPalette_ = false;
    avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
    return true;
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
  // The film's palette, for the decoders that take it from their packets.
  std::array<uint8_t, AVPALETTE_SIZE> palette_{};
  bool hasPalette_ = false;
  bool resendPalette_ = false;
  PictureConverter converter_;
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
