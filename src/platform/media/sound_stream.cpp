extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/media/ffmpeg_input.h"
#include "platform/media/sound_stream.h"

namespace platform {
namespace {

// Packets read in a row without a sound coming of them before the stream is taken as ended:
// a damaged file must not hold the mixer for the rest of its length.
constexpr int kFruitlessPacketsMax = 1000;

class FfmpegSoundStream : public SoundStream {
 public:
  ~FfmpegSoundStream() override {
    av_channel_layout_uninit(&inLayout_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    swr_free(&resampler_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }

  bool Start(const MediaFile& file) {
    format_ = OpenMediaInput(file.path);
    if (!format_) return false;
    stream_ = file.soundStream;
    if (stream_ < 0 || unsigned(stream_) >= format_->nb_streams) return false;
    const AVStream* s = format_->streams[stream_];
    if (s->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) return false;
    const AVCodec* decoder = avcodec_find_decoder(s->codecpar->codec_id);
    if (!decoder) return false;
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, s->codecpar) < 0) return false;
    codec_->thread_count = 1;
    if (avcodec_open2(codec_, decoder, nullptr) < 0) return false;
    channels_ = file.format.channels;
    rate_ = int(file.format.samplesPerSec);
    if (!Configure(codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate)) return false;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) return false;
    align_ = file.format.blockAlign;
    window_.resize(size_t(kMediaWindowFrames) * align_);
    timeBase_ = s->time_base;
    origin_ = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    return true;
  }

  uint32_t Read(uint8_t* out, uint32_t frames) override {
    uint32_t done = 0;
    while (done < frames) {
      if (held_ == 0 && !Refill()) break;
      uint32_t n = std::min(held_, frames - done);
      std::memcpy(out + size_t(done) * align_, window_.data() + size_t(first_) * align_,
                  size_t(n) * align_);
      Consume(n);
      done += n;
    }
    return done;
  }

  void Seek(uint64_t frame) override {
    int64_t target = origin_ + av_rescale_q(int64_t(frame), AVRational{1, rate_}, timeBase_);
    if (SeekFrameOf(format_, stream_, target, AVSEEK_FLAG_BACKWARD) < 0)
      SeekFrameOf(format_, stream_, origin_, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec_);
    if (resampler_) swr_init(resampler_);
    held_ = first_ = 0;
    draining_ = ended_ = false;
    // Where the first sound after the seek stands is read from its time; what comes before
    // the frame asked for is dropped.
    timed_ = false;
    at_ = 0;
    skipTo_ = int64_t(frame);
  }

 private:
  // Sets the resampler up for sound of this layout, sample format and rate.
  bool Configure(const AVChannelLayout& layout, int sampleFormat, int rate) {
    const int inChannels = layout.nb_channels;
    if (rate <= 0 || inChannels <= 0 || sampleFormat < 0) return false;
    AVChannelLayout inLayout{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&inLayout, inChannels);
    else if (av_channel_layout_copy(&inLayout, &layout) < 0)
      return false;
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, channels_);
    swr_free(&resampler_);
    int r = swr_alloc_set_opts2(&resampler_, &outLayout, AV_SAMPLE_FMT_S16, rate_, &inLayout,
                                AVSampleFormat(sampleFormat), rate, 0, nullptr);
    av_channel_layout_uninit(&outLayout);
    if (r < 0 || swr_init(resampler_) < 0) {
      av_channel_layout_uninit(&inLayout);
      swr_free(&resampler_);
      return false;
    }
    av_channel_layout_uninit(&inLayout_);
    inLayout_ = inLayout;
    inFormat_ = sampleFormat;
    inRate_ = rate;
    return true;
  }

  // Whether the frame's sound is of the layout the resampler was set up for.
  bool SameLayout(const AVFrame* f) const {
    if (f->format != inFormat_ || f->sample_rate != inRate_) return false;
    if (f->ch_layout.nb_channels != inLayout_.nb_channels) return false;
    return f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ||
           av_channel_layout_compare(&f->ch_layout, &inLayout_) == 0;
  }

  void Consume(uint32_t n) {
    first_ += n;
    held_ -= n;
    at_ += n;
  }

  // Decodes the next piece of sound into the window; false where the sound ends.
  bool Refill() {
    first_ = 0;
    int fruitless = 0;
    while (!ended_) {
      int r = avcodec_receive_frame(codec_, frame_);
      if (r == 0) {
        fruitless = 0;
        Convert();
        av_frame_unref(frame_);
        if (held_ > 0) return true;
        continue;
      }
      if (r == AVERROR_EOF || (draining_ && r != AVERROR(EAGAIN))) {
        // What the resampler still holds, then the end.
        uint8_t* out = Out();
        int got =
            resampler_ ? swr_convert(resampler_, &out, int(kMediaWindowFrames), nullptr, 0) : 0;
        ended_ = true;
        held_ = got > 0 ? uint32_t(got) : 0;
        Skip();
        return held_ > 0;
      }
      if (draining_) {
        ended_ = true;
        break;
      }
      if (++fruitless > kFruitlessPacketsMax) {
        ended_ = true;
        break;
      }
      // The decoder wants more, or dropped a damaged frame: the next packet of the sound.
      if (!SendPacket()) {
        avcodec_send_packet(codec_, nullptr);
        draining_ = true;
      }
    }
    return false;
  }

  uint8_t* Out() { return window_.data(); }

  void Convert() {
    if (!timed_) {
      int64_t pts = frame_->best_effort_timestamp;
      if (pts != AV_NOPTS_VALUE)
        at_ = av_rescale_q(pts - origin_, timeBase_, AVRational{1, rate_});
      else
        at_ = skipTo_;
      timed_ = true;
    }
    // Sound that changes its layout midway is resampled anew; a frame of a layout the
    // resampler cannot take, or that would not fit the window, is left out.
    if (!SameLayout(frame_) && !Configure(frame_->ch_layout, frame_->format, frame_->sample_rate)) {
      held_ = 0;
      return;
    }
    int room = swr_get_out_samples(resampler_, frame_->nb_samples);
    if (room < 0 || room > int(kMediaWindowFrames)) return;
    uint8_t* out = Out();
    int got = swr_convert(resampler_, &out, int(kMediaWindowFrames),
                          const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    held_ = got > 0 ? uint32_t(got) : 0;
    Skip();
  }

  // Drops what comes before the frame a seek asked for.
  void Skip() {
    if (at_ >= skipTo_) return;
    uint32_t n = uint32_t(std::min<int64_t>(held_, skipTo_ - at_));
    Consume(n);
  }

  // Feeds the decoder the next packet of the sound; false at the end of the file.
  bool SendPacket() {
    if (!ReadPacketOf(format_, packet_, stream_)) return false;
    avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
    return true;
  }

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  int rate_ = 1;
  int channels_ = 1;
  uint32_t align_ = 1;
  // What the resampler takes.
  AVChannelLayout inLayout_{};
  int inFormat_ = -1;
  int inRate_ = 0;
  AVRational timeBase_{1, 1};
  int64_t origin_ = 0;
  // Decoded frames not yet read: `held_` of them from `first_` on.
  std::vector<uint8_t> window_;
  uint32_t first_ = 0;
  uint32_t held_ = 0;
  int64_t at_ = 0;      // the frame the window's first one is, from the start
  int64_t skipTo_ = 0;  // frames before this one are dropped
  bool timed_ = false;
  bool draining_ = false;
  bool ended_ = false;
};

// A film without sound plays against silence of its length.
class SilentStream : public SoundStream {
 public:
  explicit SilentStream(uint64_t frames) : frames_(frames) {}
  uint32_t Read(uint8_t* out, uint32_t frames) override {
    uint32_t n = uint32_t(std::min<uint64_t>(frames, frames_ - std::min(at_, frames_)));
    std::memset(out, 0x80, n);
    at_ += n;
    return n;
  }
  void Seek(uint64_t frame) override { at_ = frame; }

 private:
  const uint64_t frames_;
  uint64_t at_ = 0;
};

// A film whose sound runs out before its pictures do: silence from there to the film's end.
class PaddedStream : public SoundStream {
 public:
  PaddedStream(std::unique_ptr<SoundStream> sound, const MediaFile& file)
      : sound_(std::move(sound)), frames_(file.frames), align_(file.format.blockAlign) {}
  uint32_t Read(uint8_t* out, uint32_t frames) override {
    const uint32_t got = soundEnded_ ? 0 : sound_->Read(out, frames);
    soundEnded_ = got < frames;
    at_ += got;
    const auto pad = uint32_t(std::min<uint64_t>(frames - got, frames_ - std::min(at_, frames_)));
    std::memset(out + size_t(got) * align_, 0, size_t(pad) * align_);
    at_ += pad;
    return got + pad;
  }
  void Seek(uint64_t frame) override {
    sound_->Seek(frame);
    at_ = frame;
    soundEnded_ = false;
  }

 private:
  const std::unique_ptr<SoundStream> sound_;
  const uint64_t frames_;
  const uint32_t align_;
  uint64_t at_ = 0;
  bool soundEnded_ = false;
};

}  // namespace

std::unique_ptr<SoundStream> OpenSoundStream(const MediaFile& file) {
  try {
    if (file.silent) return std::make_unique<SilentStream>(file.frames);
    auto s = std::make_unique<FfmpegSoundStream>();
    if (!s->Start(file)) return nullptr;
    if (file.video) return std::make_unique<PaddedStream>(std::move(s), file);
    return s;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace platform
