extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <string>

#include "harness/test_films.h"

namespace platform {
namespace {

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
      if (out->pb) avio_closep(&out->pb);
      avformat_free_context(out);
    }
  }

  bool Send(AVCodecContext* c, AVStream* s, const AVFrame* f) {
    if (avcodec_send_frame(c, f) < 0) return false;
    while (avcodec_receive_packet(c, packet) == 0) {
      av_packet_rescale_ts(packet, c->time_base, s->time_base);
      packet->stream_index = s->index;
      if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
    return true;
  }
};

void Fill(AVFrame* f, uint32_t rgb) {
  int r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  // Full-range BT.601, as JPEG pictures are.
  int y = int(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
  int u = int(std::lround(128 - 0.168736 * r - 0.331264 * g + 0.5 * b));
  int v = int(std::lround(128 + 0.5 * r - 0.418688 * g - 0.081312 * b));
  for (int row = 0; row < f->height; ++row)
    for (int x = 0; x < f->width; ++x) f->data[0][row * f->linesize[0] + x] = uint8_t(y);
  for (int row = 0; row < (f->height + 1) / 2; ++row)
    for (int x = 0; x < (f->width + 1) / 2; ++x) {
      f->data[1][row * f->linesize[1] + x] = uint8_t(std::clamp(u, 0, 255));
      f->data[2][row * f->linesize[2] + x] = uint8_t(std::clamp(v, 0, 255));
    }
}

}  // namespace

bool WriteTestFilm(const std::filesystem::path& path, const TestFilm& film) {
  Writer w;
  std::string name = path.string();
  if (avformat_alloc_output_context2(&w.out, nullptr, "avi", name.c_str()) < 0) return false;
  const AVCodec* mjpeg = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  if (!mjpeg) return false;
  w.videoStream = avformat_new_stream(w.out, nullptr);
  w.video = avcodec_alloc_context3(mjpeg);
  if (!w.videoStream || !w.video) return false;
  w.video->width = film.width;
  w.video->height = film.height;
  w.video->time_base = AVRational{1, film.fps};
  w.video->framerate = AVRational{film.fps, 1};
  w.video->pix_fmt = AV_PIX_FMT_YUVJ420P;
  w.video->color_range = AVCOL_RANGE_JPEG;
  w.video->qmin = w.video->qmax = 2;  // near-lossless: the colours come back as written
  if (avcodec_open2(w.video, mjpeg, nullptr) < 0) return false;
  avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
  w.videoStream->time_base = w.video->time_base;

  if (film.soundRate) {
    const AVCodec* pcm = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (!pcm) return false;
    w.audioStream = avformat_new_stream(w.out, nullptr);
    w.audio = avcodec_alloc_context3(pcm);
    if (!w.audioStream || !w.audio) return false;
    w.audio->sample_rate = int(film.soundRate);
    w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&w.audio->ch_layout, 1);
    w.audio->time_base = AVRational{1, int(film.soundRate)};
    if (avcodec_open2(w.audio, pcm, nullptr) < 0) return false;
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
  const int64_t samples = int64_t(film.colours.size()) * film.soundRate / film.fps;
  for (int64_t at = 0; w.audio && at < samples;) {
    int n = int(std::min<int64_t>(samples - at, film.soundRate / 10));
    av_frame_unref(w.frame);
    w.frame->format = AV_SAMPLE_FMT_S16;
    w.frame->sample_rate = int(film.soundRate);
    w.frame->nb_samples = n;
    av_channel_layout_default(&w.frame->ch_layout, 1);
    if (av_frame_get_buffer(w.frame, 0) < 0) return false;
    auto* s = reinterpret_cast<int16_t*>(w.frame->data[0]);
    for (int i = 0; i < n; ++i)
      s[i] =
          int16_t(std::lround(12000 * std::sin(2 * M_PI * 440 * double(at + i) / film.soundRate)));
    w.frame->pts = at;
    if (!w.Send(w.audio, w.audioStream, w.frame)) return false;
    at += n;
  }
  for (size_t i = 0; i < film.colours.size(); ++i) {
    av_frame_unref(w.frame);
    w.frame->format = AV_PIX_FMT_YUVJ420P;
    w.frame->width = film.width;
    w.frame->height = film.height;
    if (av_frame_get_buffer(w.frame, 0) < 0) return false;
    Fill(w.frame, film.colours[i]);
    w.frame->pts = int64_t(i);
    if (!w.Send(w.video, w.videoStream, w.frame)) return false;
  }
  if (!w.Send(w.video, w.videoStream, nullptr)) return false;
  if (w.audio && !w.Send(w.audio, w.audioStream, nullptr)) return false;
  return av_write_trailer(w.out) == 0;
}

}  // namespace platform
