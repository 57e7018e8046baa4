/*
 * Plays decoded samples through a mixer buffer as a graph that runs, pauses, stops and seeks,
 * converting between 100-ns positions and the buffer's byte offsets. Reaching the end, by playing
 * or by seeking while running, adds to a completion count that GetEvent takes back one at a time.
 * The end callback arrives on the mixing thread, so that count is shared between threads.
 */
#include <algorithm>
#include <cmath>

#include "platform/media.h"

namespace platform {
namespace {

constexpr int64_t kUnitsPerSecond = 10000000;  // positions count 100-ns units

}  // namespace

MediaGraph::MediaGraph(std::shared_ptr<const DecodedMedia> media,
                       std::unique_ptr<SoundBuffer> buffer, std::function<void()> notifier)
    : media_(std::move(media)), notifier_(std::move(notifier)), buffer_(std::move(buffer)) {
  buffer_->SetEndCallback([this] { OnEnd(); });
}

// The end callback captures this, so the buffer goes before any member the callback uses is
// destroyed.
MediaGraph::~MediaGraph() { buffer_.reset(); }

void MediaGraph::OnEnd() {
  // Mixing thread, mixer locked: only flags and the notifier.
  atEnd_ = true;
  QueueComplete();
}

void MediaGraph::QueueComplete() {
  // Counted before the notifier runs, so whoever it wakes already finds the event.
  ++completions_;
  if (notify_ && notifier_) notifier_();
}

bool MediaGraph::Run() {
  if (state_ == State::Running) return true;
  state_ = State::Running;
  // Running a graph that already stands at its end plays nothing and completes again at once; a
  // seek back clears this.
  if (atEnd_) {
    QueueComplete();
    return true;
  }
  return buffer_->Play(false);
}

bool MediaGraph::Pause() {
  state_ = State::Paused;
  return buffer_->Stop();
}

bool MediaGraph::Stop() {
  state_ = State::Stopped;
  return buffer_->Stop();
}

void MediaGraph::GetAvailable(int64_t& earliest, int64_t& latest) const {
  earliest = 0;
  latest = Duration();
}

int64_t MediaGraph::Duration() const {
  return int64_t(media_->Frames()) * kUnitsPerSecond / media_->format.samplesPerSec;
}

bool MediaGraph::SetPosition(int64_t position) {
  if (position < 0) return false;
  // At 22050 Hz, position 15000000 (1.5 s) gives frame 33075; with a blockAlign of 4 that is byte
  // offset 132300.
  int64_t frame = position * media_->format.samplesPerSec / kUnitsPerSecond;
  if (position >= Duration() || frame >= int64_t(media_->Frames())) {
    buffer_->Stop();
    atEnd_ = true;
    if (state_ == State::Running) QueueComplete();
    return true;
  }
  bool ok = buffer_->SetCurrentPosition(uint32_t(frame) * media_->format.blockAlign);
  atEnd_ = false;
  if (state_ == State::Running && !buffer_->IsPlaying()) buffer_->Play(false);
  return ok;
}

int64_t MediaGraph::Position() const {
  if (atEnd_) return Duration();
  uint32_t frame = buffer_->CurrentPosition() / media_->format.blockAlign;
  return int64_t(frame) * kUnitsPerSecond / media_->format.samplesPerSec;
}

bool MediaGraph::SetRate(double rate) {
  // Written as a negation so that NaN is refused too.
  if (!(rate > 0.0)) return false;
  double hz = std::floor(media_->format.samplesPerSec * rate + 0.5);
  if (hz < kFrequencyMin || hz > kFrequencyMax) return false;
  if (!buffer_->SetFrequency(uint32_t(hz))) return false;
  rate_ = rate;
  return true;
}

bool MediaGraph::SetVolume(int32_t volume) { return buffer_->SetVolume(volume); }

int32_t MediaGraph::Volume() const { return buffer_->Volume(); }

bool MediaGraph::SetBalance(int32_t balance) { return buffer_->SetPan(balance); }

int32_t MediaGraph::Balance() const { return buffer_->Pan(); }

bool MediaGraph::GetEvent(int32_t& code) {
  // A failed exchange reloads n, so concurrent additions are kept and the count never drops below
  // zero here.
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
  if (!media || !media->samples) return nullptr;
  auto buffer = audio.mixer().CreateSharedBuffer(media->format, media->samples, true);
  if (!buffer) return nullptr;
  ++graphsRendered;
  return std::unique_ptr<MediaGraph>(
      new MediaGraph(std::move(media), std::move(buffer), notifier_));
}

}  // namespace platform
