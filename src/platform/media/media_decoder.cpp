extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "platform/media/ffmpeg_input.h"
#include "platform/media/media.h"

namespace platform {
namespace {

// Output rate used when the file's own one is outside what the mixer resamples.
constexpr int kFallbackRate = 44100;

struct Decoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  ~Decoding() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&resampler);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

// Converts a decoded frame (or, with nullptr, what the resampler still holds) and appends it.
bool Append(Decoding& d, const AVFrame* frame, int blockAlign, std::vector<uint8_t>& out) {
  int inSamples = frame ? frame->nb_samples : 0;
  int room = swr_get_out_samples(d.resampler, inSamples);
  if (room < 0) return false;
  if (room == 0) return true;
  size_t old = out.size();
  size_t need = old + size_t(room) * size_t(blockAlign);
  if (need > kBufferBytesMax) return false;
  out.resize(need);
  uint8_t* dst = out.data() + old;
  int got =
      swr_convert(d.resampler, &dst, room,
                  frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inSamples);
  if (got < 0) {
    out.resize(old);
    return false;
  }
  out.resize(old + size_t(got) * size_t(blockAlign));
  return true;
}

// Takes every frame the decoder has ready; false when the sound outgrew a buffer.
bool Drain(Decoding& d, int blockAlign, std::vector<uint8_t>& out) {
  while (true) {
    int r = avcodec_receive_frame(d.codec, d.frame);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return true;  // a damaged frame: what came before still plays
    bool ok = Append(d, d.frame, blockAlign, out);
    av_frame_unref(d.frame);
    if (!ok) return false;
  }
}

// Larger files are not tunes anyone wrote by hand; they are refused unread.
constexpr std::streamoff kMidiFileMax = 16 << 20;

uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The standard MIDI file inside a RIFF "RMID" file: its "data" chunk.
bool UnwrapRmid(std::vector<uint8_t>& bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "RMID", 4) != 0)
    return false;
  for (size_t at = 12; bytes.size() - at >= 8;) {
    uint32_t size = Le32(bytes.data() + at + 4);
    if (size > bytes.size() - at - 8) return false;
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      bytes =
          std::vector<uint8_t>(bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + size));
      return true;
    }
    at += 8 + size_t(size) + (size & 1);
    if (at > bytes.size()) return false;
  }
  return false;
}

// A standard MIDI file (bare or in a RIFF "RMID" file): kept whole with its tempo map. Null
// when the file is of another kind; `isMidi` tells whether it looked like MIDI at all.
std::shared_ptr<const DecodedMedia> ReadMidi(const std::filesystem::path& path, bool& isMidi) {
  isMidi = false;
  std::ifstream in(path, std::ios::binary);
  uint8_t head[12] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return nullptr;
  bool bare = std::memcmp(head, "MThd", 4) == 0;
  bool rmid = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "RMID", 4) == 0;
  if (!bare && !rmid) return nullptr;
  isMidi = true;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size <= 0 || size > kMidiFileMax) return nullptr;
  in.seekg(0);
  auto tune = std::make_shared<MidiTune>();
  tune->bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (rmid && !UnwrapRmid(tune->bytes)) return nullptr;
  if (!ReadMidiTempoMap(tune->bytes.data(), tune->bytes.size(), tune->tempo)) return nullptr;
  if (tune->tempo.DurationMicros() <= 0) return nullptr;
  auto media = std::make_shared<DecodedMedia>();
  media->midi = std::move(tune);
  return media;
}

constexpr int kFilmSideMax = 4096;

// The film of the file, when it has one.
std::shared_ptr<const VideoTrack> FilmOf(AVFormatContext* format,
                                         const std::filesystem::path& path) {
  int stream = FindFilmStream(format);
  if (stream < 0) return nullptr;
  // Larger pictures than any screen the game runs on are not a film to show.
  const AVCodecParameters* p = format->streams[stream]->codecpar;
  if (p->width > kFilmSideMax || p->height > kFilmSideMax) return nullptr;
  auto track = std::make_shared<VideoTrack>();
  track->path = path;
  track->width = format->streams[stream]->codecpar->width;
  track->height = format->streams[stream]->codecpar->height;
  return track;
}

// The rate of the silent track that times a film without sound: one frame a millisecond.
constexpr uint32_t kSilentTrackRate = 1000;

// A film without sound plays against silence of its length, so that its graph keeps time,
// ends and loops as any other.
std::shared_ptr<const DecodedMedia> SilentFilm(AVFormatContext* format,
                                               std::shared_ptr<const VideoTrack> film) {
  int64_t micros = format->duration;
  if (micros <= 0) {
    const AVStream* s = format->streams[FindFilmStream(format)];
    if (s->duration > 0) micros = av_rescale_q(s->duration, s->time_base, AVRational{1, 1000000});
  }
  if (micros <= 0) return nullptr;
  uint64_t frames = uint64_t(micros) * kSilentTrackRate / 1000000;
  if (frames < kBufferBytesMin || frames > kBufferBytesMax) return nullptr;
  auto media = std::make_shared<DecodedMedia>();
  media->format.formatTag = 1;
  media->format.channels = 1;
  media->format.samplesPerSec = kSilentTrackRate;
  media->format.bitsPerSample = 8;
  media->format.blockAlign = 1;
  media->format.avgBytesPerSec = kSilentTrackRate;
  media->samples = std::make_shared<std::vector<uint8_t>>(size_t(frames), uint8_t(0x80));
  media->video = std::move(film);
  return media;
}

std::shared_ptr<const DecodedMedia> Decode(const std::filesystem::path& path) {
  bool isMidi = false;
  if (auto midi = ReadMidi(path, isMidi); midi || isMidi) return midi;

  Decoding d;
  d.format = OpenMediaInput(path);
  if (!d.format) return nullptr;

  std::shared_ptr<const VideoTrack> film = FilmOf(d.format, path);
  const AVCodec* decoder = nullptr;
  int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (stream < 0 || !decoder) return film ? SilentFilm(d.format, film) : nullptr;
  d.codec = avcodec_alloc_context3(decoder);
  if (!d.codec) return nullptr;
  if (avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar) < 0)
    return nullptr;
  if (avcodec_open2(d.codec, decoder, nullptr) < 0) return nullptr;

  int inRate = d.codec->sample_rate;
  int inChannels = d.codec->ch_layout.nb_channels;
  if (inRate <= 0 || inChannels <= 0) return nullptr;
  AVChannelLayout inLayout{};
  if (d.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&inLayout, inChannels);
  else if (av_channel_layout_copy(&inLayout, &d.codec->ch_layout) < 0)
    return nullptr;
  int outChannels = inChannels >= 2 ? 2 : 1;
  AVChannelLayout outLayout{};
  av_channel_layout_default(&outLayout, outChannels);
  int outRate =
      (inRate >= int(kFrequencyMin) && inRate <= int(kFrequencyMax)) ? inRate : kFallbackRate;
  int r = swr_alloc_set_opts2(&d.resampler, &outLayout, AV_SAMPLE_FMT_S16, outRate, &inLayout,
                              d.codec->sample_fmt, inRate, 0, nullptr);
  av_channel_layout_uninit(&inLayout);
  av_channel_layout_uninit(&outLayout);
  if (r < 0 || swr_init(d.resampler) < 0) return nullptr;

  d.packet = av_packet_alloc();
  d.frame = av_frame_alloc();
  if (!d.packet || !d.frame) return nullptr;

  auto media = std::make_shared<DecodedMedia>();
  media->format.formatTag = 1;
  media->format.channels = uint16_t(outChannels);
  media->format.samplesPerSec = uint32_t(outRate);
  media->format.bitsPerSample = 16;
  media->format.blockAlign = uint16_t(outChannels * 2);
  media->format.avgBytesPerSec = uint32_t(outRate) * media->format.blockAlign;
  int blockAlign = media->format.blockAlign;

  auto samples = std::make_shared<std::vector<uint8_t>>();
  while (av_read_frame(d.format, d.packet) >= 0) {
    bool ok = true;
    if (d.packet->stream_index == stream) {
      // A packet the decoder refuses is skipped; the rest of the stream still plays.
      avcodec_send_packet(d.codec, d.packet);
      ok = Drain(d, blockAlign, *samples);
    }
    av_packet_unref(d.packet);
    if (!ok) return nullptr;
  }
  avcodec_send_packet(d.codec, nullptr);
  if (!Drain(d, blockAlign, *samples)) return nullptr;
  if (!Append(d, nullptr, blockAlign, *samples)) return nullptr;

  if (samples->size() < size_t(blockAlign) || samples->size() < kBufferBytesMin)
    return film ? SilentFilm(d.format, film) : nullptr;
  samples->shrink_to_fit();
  media->samples = std::move(samples);
  media->video = std::move(film);
  return media;
}

}  // namespace

std::shared_ptr<const DecodedMedia> DecodeMediaFile(const std::filesystem::path& path) {
  try {
    return Decode(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace platform
