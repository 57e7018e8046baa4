#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>

#include "platform/media/media.h"
#include "platform/media/media_sound.h"
#include "platform/media/sound_stream.h"
#include "platform/media/stream_feeder.h"

namespace platform {
namespace {

class StreamedSound : public MediaSound {
 public:
  StreamedSound(const MediaFile& media, std::shared_ptr<StreamFeeder> feeder,
                std::unique_ptr<SoundBuffer> buffer)
      : rate_(media.format.samplesPerSec),
        align_(media.format.blockAlign),
        frames_(media.frames),
        feeder_(std::move(feeder)),
        buffer_(std::move(buffer)) {
    buffer_->SetStreamSource(feeder_);
  }
  // The buffer (and with it the mixer's hold on the feeder) goes first.
  ~StreamedSound() override { buffer_.reset(); }

  SoundBuffer& Buffer() override { return *buffer_; }
  uint32_t BaseRate() const override { return rate_; }
  int64_t Duration() const override { return UnitsOf(frames_); }
  // The frame under the ring's cursor: the ring holds the frames fed since the last seek in
  // turn from its start, and the mixer feeds a little ahead of the cursor.
  int64_t Position() const override {
    StreamFeeder::Fed fed = feeder_->Snapshot();
    uint64_t cursor = 0;
    for (int tries = 0; tries < 8; ++tries) {
      cursor = buffer_->CurrentPosition() / align_;
      StreamFeeder::Fed again = feeder_->Snapshot();
      if (again.written == fed.written) break;
      fed = again;  // the mixer fed meanwhile: read both again
    }
    const uint64_t ahead = std::min<uint64_t>(
        (fed.written % kMediaRingFrames + kMediaRingFrames - cursor) % kMediaRingFrames, fed.taken);
    // Just past a loop's start, the cursor is still before it.
    if (fed.frame >= ahead) return UnitsOf(fed.frame - ahead);
    return UnitsOf(fed.loop > ahead ? fed.frame + fed.loop - ahead : 0);
  }
  bool Seek(int64_t position) override {
    uint64_t frame = uint64_t(position) * rate_ / kMediaUnitsPerSecond;
    feeder_->Seek(std::min<uint64_t>(frame, frames_ ? frames_ - 1 : 0));
    // What the ring holds ahead of the cursor is of the old place: fed again.
    return buffer_->SetCurrentPosition(0);
  }
  bool Start() override { return buffer_->Play(true); }
  bool Halt() override { return buffer_->Stop(); }
  bool Sounding() const override { return buffer_->IsPlaying(); }
  bool SetLooping(bool on) override {
    feeder_->SetLooping(on);
    return true;
  }
  void SetEndCallback(std::function<void()> onEnd) override {
    feeder_->SetEndCallback(std::move(onEnd));
  }

 private:
  int64_t UnitsOf(uint64_t frames) const {
    return int64_t(frames * uint64_t(kMediaUnitsPerSecond) / rate_);
  }

  const uint32_t rate_;
  const uint32_t align_;
  const uint64_t frames_;
  std::shared_ptr<StreamFeeder> feeder_;
  std::unique_ptr<SoundBuffer> buffer_;
};

// A graph's video window: a child window at the client area's top-left at the film's own
// size, showing the picture of the graph's position while the graph plays or is paused.
class GraphFilm : public VideoWindow {
 public:
  GraphFilm(const MediaGraph& graph, std::unique_ptr<VideoDecoder> decoder, VideoWindows& windows)
      : graph_(graph), decoder_(std::move(decoder)), windows_(windows) {
    windows_.Add(this);
  }
  ~GraphFilm() override { windows_.Remove(this); }

  bool Shown() const override { return graph_.IsRunning() || graph_.IsPaused(); }
  bool CurrentPicture(VideoPicture& out) override {
    const std::vector<uint32_t>* picture = nullptr;
    try {
      picture = decoder_->PictureAt(graph_.Position());
    } catch (const std::bad_alloc&) {
      return false;  // no room for the picture now: the window shows nothing this frame
    }
    if (!picture) return false;
    out = {0, 0, decoder_->Width(), decoder_->Height(), picture->data()};
    return true;
  }

 private:
  const MediaGraph& graph_;
  std::unique_ptr<VideoDecoder> decoder_;
  VideoWindows& windows_;
};

std::filesystem::path FirstExisting(const std::vector<std::filesystem::path>& files) {
  for (const auto& f : files) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  return {};
}

// The bytes a graph of `media` holds while it lives.
uint64_t GraphBytes(const MediaFile& media, const std::filesystem::path& soundFont) {
  uint64_t bytes = kMediaDecoderBytes;
  if (media.midi) {
    // The synthesizer loads its sound font whole; the tune is shared by every graph.
    std::error_code ec;
    uint64_t font = std::filesystem::file_size(soundFont, ec);
    bytes += uint64_t(kMediaRingFrames) * 4 + (ec ? 0 : font);
  } else {
    bytes +=
        uint64_t(kMediaRingFrames + kMediaWindowFrames + kMediaAheadFrames + kMediaReadFrames) *
        media.format.blockAlign;
  }
  if (media.video)
    bytes += kMediaFilmPictures * uint64_t(media.video->width) * uint64_t(media.video->height) * 4;
  return bytes;
}

}  // namespace

std::unique_ptr<MediaSound> MakeStreamedSound(Audio& audio, const MediaFile& media) {
  return MakeStreamedSound(audio, media, OpenSoundStream(media));
}

std::unique_ptr<MediaSound> MakeStreamedSound(Audio& audio, const MediaFile& media,
                                              std::unique_ptr<SoundStream> stream) {
  if (!stream) return nullptr;
  auto buffer =
      audio.mixer().CreateBuffer(media.format, kMediaRingFrames * media.format.blockAlign, true);
  if (!buffer) return nullptr;
  auto feeder = StreamFeeder::Start(std::move(stream), media.format);
  if (!feeder) return nullptr;
  return std::make_unique<StreamedSound>(media, std::move(feeder), std::move(buffer));
}

MediaGraph::MediaGraph(std::unique_ptr<MediaSound> sound, std::function<void()> notifier)
    : notifier_(std::move(notifier)), sound_(std::move(sound)) {
  sound_->SetEndCallback([this] { OnEnd(); });
}

MediaGraph::~MediaGraph() {
  film_.reset();
  sound_.reset();
}

void MediaGraph::OnEnd() {
  // Mixing thread, mixer locked: only flags and the notifier.
  atEnd_ = true;
  QueueComplete();
}

void MediaGraph::QueueComplete() {
  ++completions_;
  if (notify_ && notifier_) notifier_();
}

bool MediaGraph::Run() {
  if (state_ == State::Running) return true;
  state_ = State::Running;
  if (atEnd_) {
    QueueComplete();
    return true;
  }
  return sound_->Start();
}

void MediaGraph::SetLooping(bool on) { sound_->SetLooping(on); }

bool MediaGraph::Pause() {
  state_ = State::Paused;
  return sound_->Halt();
}

bool MediaGraph::Stop() {
  state_ = State::Stopped;
  return sound_->Halt();
}

void MediaGraph::GetAvailable(int64_t& earliest, int64_t& latest) const {
  earliest = 0;
  latest = Duration();
}

int64_t MediaGraph::Duration() const { return sound_->Duration(); }

bool MediaGraph::SetPosition(int64_t position) {
  if (position < 0) return false;
  if (position >= Duration()) {
    sound_->Halt();
    atEnd_ = true;
    if (state_ == State::Running) QueueComplete();
    return true;
  }
  bool ok = sound_->Seek(position);
  atEnd_ = false;
  if (state_ == State::Running && !sound_->Sounding()) sound_->Start();
  return ok;
}

int64_t MediaGraph::Position() const {
  if (atEnd_) return Duration();
  return std::min(sound_->Position(), Duration());
}

bool MediaGraph::SetRate(double rate) {
  if (!(rate > 0.0)) return false;
  double hz = std::floor(sound_->BaseRate() * rate + 0.5);
  if (hz < kFrequencyMin || hz > kFrequencyMax) return false;
  if (!sound_->Buffer().SetFrequency(uint32_t(hz))) return false;
  rate_ = rate;
  return true;
}

bool MediaGraph::SetVolume(int32_t volume) { return sound_->Buffer().SetVolume(volume); }

int32_t MediaGraph::Volume() const { return sound_->Buffer().Volume(); }

bool MediaGraph::SetBalance(int32_t balance) { return sound_->Buffer().SetPan(balance); }

int32_t MediaGraph::Balance() const { return sound_->Buffer().Pan(); }

bool MediaGraph::GetEvent(int32_t& code) {
  int32_t n = completions_.load();
  while (n > 0) {
    if (completions_.compare_exchange_weak(n, n - 1)) {
      code = kMediaComplete;
      return true;
    }
  }
  return false;
}

std::unique_ptr<MediaGraph> Media::Render(Audio& audio, std::shared_ptr<const MediaFile> media,
                                          MemoryBudget& budget) {
  if (!media) return nullptr;
  const std::filesystem::path soundFont = media->midi ? FirstExisting(soundFonts_) : "";
  BudgetLease memory(budget);
  if (!memory.Take(GraphBytes(*media, soundFont))) return nullptr;
  std::unique_ptr<MediaSound> sound;
  try {
    if (media->midi)
      sound = MakeMidiSound(audio, media->midi, soundFont);
    else if (openStream)
      sound = MakeStreamedSound(audio, *media, openStream(*media));
    else
      sound = MakeStreamedSound(audio, *media);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!sound) return nullptr;
  ++graphsRendered;
  std::unique_ptr<MediaGraph> graph(new MediaGraph(std::move(sound), notifier_));
  graph->memory_ = std::move(memory);
  // A film the decoder cannot read still plays its sound, with no picture.
  if (media->video) {
    if (auto decoder = VideoDecoder::Open(*media->video))
      graph->film_ = std::make_unique<GraphFilm>(*graph, std::move(decoder), videoWindows);
  }
  return graph;
}

}  // namespace platform
