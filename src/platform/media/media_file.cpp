extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "platform/media/ffmpeg_input.h"
#include "platform/media/media.h"
#include "platform/media/media_midi.h"
#include "platform/media/media_sound.h"

namespace platform {
namespace {

// Output rate used when the file's own one is outside what the mixer resamples.
constexpr int kFallbackRate = 44100;

// Larger files are not tunes anyone wrote by hand; they are refused unread.
constexpr uint64_t kMidiFileMax = 16 << 20;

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
std::shared_ptr<const MediaFile> ReadMidi(const std::filesystem::path& path, bool& isMidi) {
  isMidi = false;
  std::ifstream in(path, std::ios::binary);
  uint8_t head[12] = {};
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return nullptr;
  bool bare = std::memcmp(head, "MThd", 4) == 0;
  bool rmid = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "RMID", 4) == 0;
  if (!bare && !rmid) return nullptr;
  isMidi = true;
  auto bytes = ReadWholeMidiFile(in, kMidiFileMax);
  if (!bytes) return nullptr;
  auto tune = std::make_shared<MidiTune>();
  tune->bytes = std::move(*bytes);
  if (rmid && !UnwrapRmid(tune->bytes)) return nullptr;
  if (!ReadMidiTempoMap(tune->bytes.data(), tune->bytes.size(), tune->tempo)) return nullptr;
  if (tune->tempo.DurationMicros() <= 0) return nullptr;
  auto media = std::make_shared<MediaFile>();
  media->path = path;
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

// The length of a stream, or of the whole file when the stream does not tell, in 100-ns
// units; 0 when neither tells.
int64_t LengthOf(const AVFormatContext* format, const AVStream* s) {
  if (s && s->duration > 0 && s->duration != AV_NOPTS_VALUE)
    return av_rescale_q(s->duration, s->time_base, AVRational{1, int(kMediaUnitsPerSecond)});
  if (format->duration > 0 && format->duration != AV_NOPTS_VALUE)
    return av_rescale(format->duration, kMediaUnitsPerSecond, AV_TIME_BASE);
  return 0;
}

// Frames of `rate` in a length; 0 when there is none, or it is longer than a graph plays.
uint64_t FramesOf(int64_t length, uint32_t rate) {
  if (length <= 0 || length > kMediaLengthMax) return 0;
  return uint64_t(av_rescale(length, rate, kMediaUnitsPerSecond));
}

// A film without sound plays against silence of its length, so that its graph keeps time,
// ends and loops as any other.
std::shared_ptr<const MediaFile> SilentFilm(AVFormatContext* format,
                                            std::shared_ptr<const VideoTrack> film,
                                            const std::filesystem::path& path) {
  // The whole file's length first: the film's stream may tell only of its pictures.
  int64_t length = LengthOf(format, nullptr);
  if (length <= 0) length = LengthOf(format, format->streams[FindFilmStream(format)]);
  uint64_t frames = FramesOf(length, kSilentTrackRate);
  if (frames == 0) return nullptr;
  auto media = std::make_shared<MediaFile>();
  media->path = path;
  media->format.formatTag = 1;
  media->format.channels = 1;
  media->format.samplesPerSec = kSilentTrackRate;
  media->format.bitsPerSample = 8;
  media->format.blockAlign = 1;
  media->format.avgBytesPerSec = kSilentTrackRate;
  media->frames = frames;
  media->silent = true;
  media->video = std::move(film);
  return media;
}

std::shared_ptr<const MediaFile> Open(const std::filesystem::path& path) {
  bool isMidi = false;
  if (auto midi = ReadMidi(path, isMidi); midi || isMidi) return midi;

  AVFormatContext* format = OpenMediaInput(path);
  if (!format) return nullptr;
  struct Closer {
    AVFormatContext*& f;
    ~Closer() { avformat_close_input(&f); }
  } closer{format};

  std::shared_ptr<const VideoTrack> film = FilmOf(format, path);
  const AVCodec* decoder = nullptr;
  int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (stream < 0 || !decoder) return film ? SilentFilm(format, film, path) : nullptr;
  const AVCodecParameters* p = format->streams[stream]->codecpar;
  const int inRate = p->sample_rate, inChannels = p->ch_layout.nb_channels;
  if (inRate <= 0 || inChannels <= 0) return film ? SilentFilm(format, film, path) : nullptr;
  auto media = std::make_shared<MediaFile>();
  media->path = path;
  const int outChannels = inChannels >= 2 ? 2 : 1;
  const int outRate =
      (inRate >= int(kFrequencyMin) && inRate <= int(kFrequencyMax)) ? inRate : kFallbackRate;
  media->format.formatTag = 1;
  media->format.channels = uint16_t(outChannels);
  media->format.samplesPerSec = uint32_t(outRate);
  media->format.bitsPerSample = 16;
  media->format.blockAlign = uint16_t(outChannels * 2);
  media->format.avgBytesPerSec = uint32_t(outRate) * media->format.blockAlign;
  // A film lasts as long as its longest stream: its pictures may go on past its sound.
  int64_t length = LengthOf(format, format->streams[stream]);
  if (film) length = std::max(length, LengthOf(format, format->streams[FindFilmStream(format)]));
  media->frames = FramesOf(length, uint32_t(outRate));
  if (media->frames == 0) return film ? SilentFilm(format, film, path) : nullptr;
  media->soundStream = stream;
  media->video = std::move(film);
  return media;
}

}  // namespace

std::shared_ptr<const MediaFile> OpenMediaFile(const std::filesystem::path& path) {
  try {
    return Open(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace platform
