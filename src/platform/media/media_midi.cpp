#include "platform/media/media_midi.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/media/media_sound.h"
#include "platform/midi/fluid_synth_setup.h"

namespace platform {
namespace {

constexpr uint32_t kChunkFrames = 512;

// Renders a tune into the ring buffer of its graph as the mixer reaches it (on the mixing
// thread, under the mixer's lock); the main thread seeks it under its own lock. The tune
// ends where its tempo map says, so the position, the duration and the end agree.
class MidiRenderer : public StreamSource {
 public:
  MidiRenderer(std::shared_ptr<const MidiTune> tune, GmSynth synth, uint32_t rate)
      : tune_(std::move(tune)), synth_(std::move(synth)), rate_(rate) {
    endFrame_ = uint64_t(tune_->tempo.DurationMicros()) * rate_ / 1000000;
    std::lock_guard g(lock_);
    Restart(0);
  }
  ~MidiRenderer() override {
    std::lock_guard g(lock_);
    DeletePlayer();
  }

  void Produce(uint8_t* out, uint32_t bytes) override {
    std::lock_guard g(lock_);
    uint32_t frames = bytes / 4;
    std::memset(out + size_t(frames) * 4, 0, bytes - frames * 4);
    uint64_t at = frame_.load();
    uint32_t sounding = at >= endFrame_ ? 0 : uint32_t(std::min<uint64_t>(frames, endFrame_ - at));
    for (uint32_t done = 0; done < sounding;) {
      uint32_t n = std::min(sounding - done, kChunkFrames);
      fluid_synth_write_s16(synth_.get(), int(n), scratch_.data(), 0, 2, scratch_.data(), 1, 2);
      std::memcpy(out + size_t(done) * 4, scratch_.data(), size_t(n) * 4);
      done += n;
    }
    std::memset(out + size_t(sounding) * 4, 0, size_t(frames - sounding) * 4);
    frame_ = at + sounding;
    if (sounding > 0 && at + sounding >= endFrame_ && onEnd_) onEnd_();
  }

  // Where the tune stands and where it ends, in frames of the rate.
  uint64_t Frame() const { return frame_.load(); }
  uint64_t EndFrame() const { return endFrame_; }
  uint32_t Rate() const { return rate_; }

  void Seek(uint64_t frame) {
    std::lock_guard g(lock_);
    Restart(frame);
  }

  void SetEndCallback(std::function<void()> onEnd) {
    std::lock_guard g(lock_);
    onEnd_ = std::move(onEnd);
  }

 private:
  // A fresh player from `frame` on: silence first, every controller back to its default, then
  // the tick of that time.
  void Restart(uint64_t frame) {
    DeletePlayer();
    fluid_synth_t* s = synth_.get();
    fluid_synth_all_sounds_off(s, -1);
    fluid_synth_system_reset(s);
    frame_ = std::min(frame, endFrame_);
    player_ = new_fluid_player(s);
    if (!player_) return;
    const auto& bytes = tune_->bytes;
    if (fluid_player_add_mem(player_, bytes.data(), bytes.size()) != FLUID_OK) {
      DeletePlayer();
      return;
    }
    // Sought before it plays: the player reads its file only when it first renders, and
    // until then it knows no tick to seek to once playing.
    uint32_t tick = tune_->tempo.TickAt(int64_t(frame_.load() * 1000000 / rate_));
    if (tick > 0) fluid_player_seek(player_, int(std::min<uint32_t>(tick, INT32_MAX)));
    if (fluid_player_play(player_) != FLUID_OK) DeletePlayer();
  }

  void DeletePlayer() {
    if (!player_) return;
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
  }

  const std::shared_ptr<const MidiTune> tune_;
  GmSynth synth_;
  const uint32_t rate_;
  uint64_t endFrame_ = 0;
  std::mutex lock_;
  fluid_player_t* player_ = nullptr;
  std::atomic<uint64_t> frame_{0};
  std::function<void()> onEnd_;
  std::array<int16_t, kChunkFrames * 2> scratch_{};
};

class MidiSound : public MediaSound {
 public:
  MidiSound(std::shared_ptr<MidiRenderer> renderer, std::unique_ptr<SoundBuffer> buffer)
      : renderer_(std::move(renderer)), buffer_(std::move(buffer)) {
    buffer_->SetStreamSource(renderer_);
  }
  // The buffer (and with it the mixer's hold on the renderer) goes first.
  ~MidiSound() override { buffer_.reset(); }

  SoundBuffer& Buffer() override { return *buffer_; }
  uint32_t BaseRate() const override { return renderer_->Rate(); }
  int64_t Duration() const override { return UnitsOf(renderer_->EndFrame()); }
  int64_t Position() const override { return UnitsOf(renderer_->Frame()); }
  bool Seek(int64_t position) override {
    renderer_->Seek(uint64_t(position) * renderer_->Rate() / kMediaUnitsPerSecond);
    // What the ring holds ahead of the cursor is of the old place: rendered again.
    return buffer_->SetCurrentPosition(0);
  }
  bool Start() override { return buffer_->Play(true); }
  bool Halt() override { return buffer_->Stop(); }
  bool Sounding() const override { return buffer_->IsPlaying(); }
  void SetEndCallback(std::function<void()> onEnd) override {
    renderer_->SetEndCallback(std::move(onEnd));
  }

 private:
  int64_t UnitsOf(uint64_t frames) const {
    return int64_t(frames * uint64_t(kMediaUnitsPerSecond) / renderer_->Rate());
  }

  std::shared_ptr<MidiRenderer> renderer_;
  std::unique_ptr<SoundBuffer> buffer_;
};

}  // namespace

std::unique_ptr<MediaSound> MakeMidiSound(Audio& audio, std::shared_ptr<const MidiTune> tune,
                                          const std::filesystem::path& soundFont) {
  if (!tune || tune->tempo.DurationMicros() <= 0) return nullptr;
  const uint32_t rate = audio.mixer().OutputRate();
  GmSynth synth(soundFont, rate, false);
  if (!synth) return nullptr;
  WaveFormat format;
  format.channels = 2;
  format.bitsPerSample = 16;
  format.blockAlign = 4;
  format.samplesPerSec = rate;
  format.avgBytesPerSec = rate * 4;
  auto buffer = audio.mixer().CreateBuffer(format, kMediaRingFrames * 4, true);
  if (!buffer) return nullptr;
  auto renderer = std::make_shared<MidiRenderer>(std::move(tune), std::move(synth), rate);
  return std::make_unique<MidiSound>(std::move(renderer), std::move(buffer));
}

}  // namespace platform

namespace platform {

std::optional<std::vector<uint8_t>> ReadWholeMidiFile(std::istream& in, uint64_t cap) {
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size <= 0 || uint64_t(size) > cap) return std::nullopt;
  in.seekg(0);
  // The size checked is all that is read: a file still being written to stays within the cap.
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

}  // namespace platform
