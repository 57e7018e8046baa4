// A seek in a 720p H.264 film whose key pictures are 8 s apart: the film's decoder decodes
// every picture from the key picture to the target and shows the target. Reported beside it,
// measured in the same iterations: the same decode with no picture converted at all
// (`vs_decode_only`, 1.0 when showing the picture costs nothing), and the seek's own time.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <chrono>
#include <cstdlib>

#include "harness/temp_dir.h"
#include "harness/test_films.h"
#include "platform/media/media.h"
#include "platform/media/video_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFps = 25;
constexpr int kKeyInterval = 8 * kFps;
// The last picture before the second key picture: the longest way from a key picture.
constexpr int kTarget = kKeyInterval - 1;
constexpr int64_t kTargetUnits = int64_t(kTarget) * 10000000 / kFps + 1;

struct Film {
  TempDir dir;
  std::filesystem::path path;
  std::shared_ptr<const platform::MediaFile> media;
  bool ok = false;
  Film() {
    platform::TestFilm film;
    film.width = 1280;
    film.height = 720;
    film.fps = kFps;
    film.soundRate = 0;
    film.codec = platform::FilmCodec::H264TenBit;
    film.keyInterval = kKeyInterval;
    for (int i = 0; i < kKeyInterval + kFps; ++i)
      film.colours.push_back(uint32_t(i * 0x050301) & 0xFFFFFF);
    path = dir.path() / "long_gop.mov";
    ok = platform::WriteTestFilm(path, film);
    if (ok) media = platform::OpenMediaFile(path);
    ok = media && media->video;
  }
};

Film& TheFilm() {
  static Film film;
  return film;
}

// The reference: the same packets decoded from the key picture to the target, nothing
// converted.
class DecodeOnly {
 public:
  explicit DecodeOnly(const std::filesystem::path& path) {
    if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return;
    if (avformat_find_stream_info(format_, nullptr) < 0) return;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream_ < 0) return;
    const AVCodecParameters* p = format_->streams[stream_]->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(p->codec_id);
    codec_ = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec_, p);
    codec_->thread_count = 1;  // as the film's decoder
    if (avcodec_open2(codec_, decoder, nullptr) < 0) return;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
  }
  ~DecodeOnly() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }
  bool Ok() const { return frame_ != nullptr; }

  // Decodes from the key picture before picture `target` up to it; the pictures decoded.
  int To(int target) {
    const AVStream* s = format_->streams[stream_];
    const int64_t pts = av_rescale_q(target, AVRational{1, kFps}, s->time_base) +
                        (s->start_time != AV_NOPTS_VALUE ? s->start_time : 0);
    av_seek_frame(format_, stream_, pts, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec_);
    int pictures = 0;
    while (true) {
      while (avcodec_receive_frame(codec_, frame_) == 0) {
        ++pictures;
        const bool there = frame_->best_effort_timestamp >= pts;
        av_frame_unref(frame_);
        if (there) return pictures;
      }
      if (av_read_frame(format_, packet_) < 0) return pictures;
      if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
      av_packet_unref(packet_);
    }
  }

 private:
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
};

void SeekAcrossALongKeyInterval(benchmark::State& state) {
  Film& film = TheFilm();
  if (!film.ok) {
    state.SkipWithError("FFmpeg cannot write a 720p H.264 film here");
    return;
  }
  auto decoder = platform::VideoDecoder::Open(*film.media->video);
  DecodeOnly reference(film.path);
  if (!decoder || !reference.Ok()) {
    state.SkipWithError("the film does not open");
    return;
  }
  double seeking = 0, decoding = 0;
  int64_t converted = 0;
  for (auto _ : state) {
    decoder->PictureAt(0);  // back at the start: the next call seeks
    const int64_t before = decoder->PicturesConverted();
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(decoder->PictureAt(kTargetUnits));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(reference.To(kTarget));
    auto t2 = Clock::now();
    converted += decoder->PicturesConverted() - before;
    seeking += std::chrono::duration<double>(t1 - t0).count();
    decoding += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = double(state.iterations());
  state.counters["vs_decode_only"] = seeking / decoding;
  state.counters["seek_ms"] = seeking / n * 1000;
  state.counters["decode_only_ms"] = decoding / n * 1000;
  state.counters["pictures_converted"] = double(converted) / n;
  state.SetLabel("720p, key pictures 8 s apart, seek to the last picture before the next");
}

BENCHMARK(SeekAcrossALongKeyInterval)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
