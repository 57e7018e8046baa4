#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>

#include "platform/media/media.h"
#include "platform/media/media_sound.h"

namespace platform {
namespace {

class PcmSound : public MediaSound {
 public:
  PcmSound(std::shared_ptr<const DecodedMedia> media, std::unique_ptr<SoundBuffer> buffer)
      : media_(std::move(media)), buffer_(std::move(buffer)) {}

  SoundBuffer& Buffer() override { return *buffer_; }
  uint32_t BaseRate() const override { return media_->format.samplesPerSec; }
  int64_t Duration() const override {
    return int64_t(media_->Frames()) * kMediaUnitsPerSecond / media_->format.samplesPerSec;
  }
  int64_t Position() const override {
    uint32_t frame = buffer_->CurrentPosition() / media_->format.blockAlign;
    return int64_t(frame) * kMediaUnitsPerSecond / media_->format.samplesPerSec;
  }
  bool Seek(int64_t position) override {
    int64_t frame = position * media_->format.samplesPerSec / kMediaUnitsPerSecond;
    frame = std::min<int64_t>(frame, int64_t(media_->Frames()) - 1);
    return buffer_->SetCurrentPosition(uint32_t(frame) * media_->format.blockAlign);
  }
  bool Start() override { return buffer_->Play(false); }
  bool Halt() override { return buffer_->Stop(); }
  bool Sounding() const override { return buffer_->IsPlaying(); }
  void SetEndCallback(std::function<void()> onEnd) override {
    buffer_->SetEndCallback(std::move(onEnd));
  }

 private:
  std::shared_ptr<const DecodedMedia> media_;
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

}  // namespace

std::unique_ptr<MediaSound> MakePcmSound(Audio& audio, std::shared_ptr<const DecodedMedia> media) {
  auto buffer = audio.mixer().CreateSharedBuffer(media->format, media->samples, true);
  if (!buffer) return nullptr;
  return std::make_unique<PcmSound>(std::move(media), std::move(buffer));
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

std::unique_ptr<MediaGraph> Media::Render(Audio& audio, std::shared_ptr<const DecodedMedia> media) {
  if (!media) return nullptr;
  std::unique_ptr<MediaSound> sound;
  if (media->midi)
    sound = MakeMidiSound(audio, media->midi, FirstExisting(soundFonts_));
  else if (media->samples)
    sound = MakePcmSound(audio, media);
  if (!sound) return nullptr;
  ++graphsRendered;
  std::unique_ptr<MediaGraph> graph(new MediaGraph(std::move(sound), notifier_));
  // A film the decoder cannot read still plays its sound, with no picture.
  if (media->video) {
    if (auto decoder = VideoDecoder::Open(*media->video))
      graph->film_ = std::make_unique<GraphFilm>(*graph, std::move(decoder), videoWindows);
  }
  return graph;
}

}  // namespace platform
