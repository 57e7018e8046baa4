/*
 * Renders General MIDI music with FluidSynth into a mixer buffer. FluidMidi picks a sound font and
 * hands out ports; a port passes its calls to a renderer it shares with the sink buffer, which
 * pulls samples through Produce. Connect sets the output format, Load makes the synthesizer if
 * there is none and keeps the file's bytes, and Play builds a fresh player over them. One mutex
 * guards the library objects, since control calls and rendering may come from different threads.
 */
#include "platform/midi/fluid_midi.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <system_error>

#include "platform/midi/fluid_synth_setup.h"
#include "platform/midi/midi_file.h"

namespace platform {
namespace {

// Convert writes one or two bytes per channel, so blockAlign must equal exactly that, such as 2 *
// 16 / 8 = 4; otherwise Produce would advance by a different step than Convert fills.
bool Renderable(const WaveFormat& f) {
  return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) &&
         (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.blockAlign == f.channels * f.bitsPerSample / 8 && f.samplesPerSec >= kFrequencyMin &&
         f.samplesPerSec <= kFrequencyMax;
}

// The synthesizer with its player, shared by the port that drives it (main thread) and the
// buffer it renders into (the mixer's thread). Every use crosses under `lock_`.
class FluidRenderer : public StreamSource {
 public:
  FluidRenderer(std::filesystem::path soundFont, bool reverb, uint32_t rate)
      : soundFont_(std::move(soundFont)), reverb_(reverb) {
    format_.channels = 2;
    format_.bitsPerSample = 16;
    format_.blockAlign = 4;
    format_.samplesPerSec = rate;
    format_.avgBytesPerSec = rate * 4;
  }
  ~FluidRenderer() override { Shutdown(); }

  void Produce(uint8_t* out, uint32_t bytes) override {
    std::lock_guard<std::mutex> g(lock_);
    const uint32_t align = format_.blockAlign;
    uint32_t frames = bytes / align;
    // Bytes that make no whole frame are silenced: 10 bytes at an align of 4 are two frames and 2
    // bytes of silence.
    std::memset(out + size_t(frames) * align, Silence(), bytes - frames * align);
    // Without a player the synthesizer still renders while voices sound, so the last notes of a
    // finished tune ring out instead of being cut.
    if (!synth_ || (!player_ && fluid_synth_get_active_voice_count(synth_) == 0)) {
      std::memset(out, Silence(), size_t(frames) * align);
      return;
    }
    while (frames > 0) {
      uint32_t n = std::min<uint32_t>(frames, kChunkFrames);
      // Both channels go into the one scratch array, left from index 0 and right from index 1,
      // each in steps of 2, which gives interleaved stereo.
      fluid_synth_write_s16(synth_, static_cast<int>(n), scratch_.data(), 0, 2, scratch_.data(), 1,
                            2);
      Convert(out, n);
      out += size_t(n) * align;
      frames -= n;
    }
    if (player_ && !repeat_) {
      // A single play is over once the player passed the end of the longest track; the
      // player itself would go on counting ticks.
      int tick = fluid_player_get_current_tick(player_);
      if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE ||
          (tick > 0 && tick >= fluid_player_get_total_ticks(player_))) {
        DeletePlayer();
      }
    }
  }

  bool SetFormat(const WaveFormat& format) {
    if (!Renderable(format)) return false;
    std::lock_guard<std::mutex> g(lock_);
    // A synthesizer made for another rate is made again at the next load.
    if (synth_ && format.samplesPerSec != format_.samplesPerSec) DeleteAll();
    // A rate change has also dropped the loaded file, so Load must come again before Play does
    // anything.
    format_ = format;
    return true;
  }

  bool Load(const std::vector<uint8_t>& smf) {
    // EnsureSynth takes the lock itself and the mutex is not recursive, so it runs before the lock
    // below. A failure also unloads the previous file.
    if (!IsPlayableMidiFile(smf.data(), smf.size()) || !EnsureSynth()) {
      Unload();
      return false;
    }
    std::lock_guard<std::mutex> g(lock_);
    DeletePlayer();
    fluid_synth_all_sounds_off(synth_, -1);
    smf_ = smf;
    return true;
  }

  void Play(bool repeat) {
    std::lock_guard<std::mutex> g(lock_);
    if (!synth_ || smf_.empty()) return;
    // Each Play starts from a new player and a reset synthesizer, so no notes, programs or
    // controllers carry over from the last tune.
    DeletePlayer();
    fluid_synth_all_sounds_off(synth_, -1);
    fluid_synth_system_reset(synth_);
    player_ = new_fluid_player(synth_);
    if (!player_) return;
    if (fluid_player_add_mem(player_, smf_.data(), smf_.size()) != FLUID_OK) {
      DeletePlayer();
      return;
    }
    // FluidSynth takes -1 as looping without end and 1 as a single pass.
    fluid_player_set_loop(player_, repeat ? -1 : 1);
    repeat_ = repeat;
    if (fluid_player_play(player_) != FLUID_OK) {
      DeletePlayer();
      return;
    }
    playing_ = true;
  }

  void Stop() {
    std::lock_guard<std::mutex> g(lock_);
    DeletePlayer();
    if (synth_) fluid_synth_all_sounds_off(synth_, -1);
  }

  void Unload() {
    std::lock_guard<std::mutex> g(lock_);
    DeletePlayer();
    if (synth_) fluid_synth_all_sounds_off(synth_, -1);
    smf_.clear();
  }

  // Reads an atomic instead of taking the lock, so asking never waits for a render in progress.
  bool Playing() const { return playing_; }

  // The synthesizer goes; a buffer still holding this renderer plays silence.
  void Shutdown() {
    std::lock_guard<std::mutex> g(lock_);
    DeleteAll();
  }

 private:
  static constexpr uint32_t kChunkFrames = 512;

  // 8-bit samples are unsigned with their middle at 0x80; 16-bit ones are signed around 0.
  uint8_t Silence() const { return format_.bitsPerSample == 8 ? 0x80 : 0; }

  void Convert(uint8_t* out, uint32_t frames) const {
    const int16_t* s = scratch_.data();
    for (uint32_t i = 0; i < frames; ++i) {
      int32_t left = s[2 * i], right = s[2 * i + 1];
      int32_t v[2] = {left, right};
      int channels = format_.channels;
      // The sum is made in 32 bits, so two full-scale samples cannot overflow; 1000 and 3000 give
      // 2000. For 8 bits the high byte is then shifted up by 128: -32768 becomes 0 and 32767
      // becomes 255.
      if (channels == 1) v[0] = (left + right) / 2;
      for (int c = 0; c < channels; ++c) {
        if (format_.bitsPerSample == 8) {
          *out++ = static_cast<uint8_t>((v[c] >> 8) + 128);
        } else {
          uint16_t u = static_cast<uint16_t>(v[c]);
          *out++ = static_cast<uint8_t>(u & 0xFF);
          *out++ = static_cast<uint8_t>(u >> 8);
        }
      }
    }
  }

  // Reads the sound font outside the lock (it can take a while), then puts the new
  // synthesizer in.
  bool EnsureSynth() {
    uint32_t rate;
    {
      std::lock_guard<std::mutex> g(lock_);
      if (synth_) return true;
      rate = format_.samplesPerSec;
    }
    // Declared ahead of the second lock, so a synthesizer that turns out not to be needed is freed
    // after the lock is released.
    GmSynth made(soundFont_, rate, reverb_);
    if (!made) return false;
    std::lock_guard<std::mutex> g(lock_);
    // Another load won, or the format changed meanwhile: keep what is there.
    if (synth_ || format_.samplesPerSec != rate) return synth_ != nullptr;
    owned_ = std::move(made);
    synth_ = owned_.get();
    return true;
  }

  // The caller holds the lock, as for DeleteAll. Calling it without a player only clears the
  // playing flag.
  void DeletePlayer() {
    if (player_) {
      fluid_player_stop(player_);
      delete_fluid_player(player_);
      player_ = nullptr;
    }
    playing_ = false;
  }

  void DeleteAll() {
    // The player was made on the synthesizer, so it has to go first.
    DeletePlayer();
    owned_.Reset();
    synth_ = nullptr;
    smf_.clear();
  }

  const std::filesystem::path soundFont_;
  const bool reverb_;
  mutable std::mutex lock_;
  WaveFormat format_;
  GmSynth owned_;
  // Borrowed from owned_: the two are set and cleared together under the lock, and null means
  // nothing can be rendered.
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  std::vector<uint8_t> smf_;
  bool repeat_ = false;
  std::atomic<bool> playing_{false};
  std::array<int16_t, kChunkFrames * 2> scratch_{};
};

class FluidSynthPort : public MidiSynth {
 public:
  FluidSynthPort(std::filesystem::path soundFont, bool reverb, uint32_t rate)
      : renderer_(std::make_shared<FluidRenderer>(std::move(soundFont), reverb, rate)) {}
  // The sink may keep the renderer alive after the port, so the synthesizer is shut down
  // explicitly rather than left to the last reference.
  ~FluidSynthPort() override { renderer_->Shutdown(); }

  bool Connect(SoundBuffer& sink) override {
    // The format is checked before the sink is touched, so a refusal leaves the sink as it was.
    if (!renderer_->SetFormat(sink.Format())) return false;
    sink.SetStreamSource(renderer_);
    sink.SetCurrentPosition(0);
    return sink.Play(true);
  }
  bool Load(const std::vector<uint8_t>& smf) override { return renderer_->Load(smf); }
  void Play(bool repeat) override { renderer_->Play(repeat); }
  void Stop() override { renderer_->Stop(); }
  bool Playing() const override { return renderer_->Playing(); }
  void Unload() override { renderer_->Unload(); }

 private:
  std::shared_ptr<FluidRenderer> renderer_;
};

}  // namespace

FluidMidi::FluidMidi(std::vector<std::filesystem::path> soundFonts, uint32_t outputRate)
    : soundFonts_(std::move(soundFonts)), outputRate_(outputRate ? outputRate : 44100) {}

// The list is probed anew at each call. The error_code overload makes a path that cannot be
// examined count as absent instead of throwing.
std::filesystem::path FluidMidi::SoundFont() const {
  for (const auto& f : soundFonts_) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(f, ec)) return f;
  }
  return {};
}

bool FluidMidi::Available() { return !SoundFont().empty(); }

uint32_t FluidMidi::DefaultPortId() { return kSynthPortId; }

bool FluidMidi::EnumPort(uint32_t index, MidiPortCaps& caps) {
  if (index != 0) return false;
  caps = {kSynthPortId, true, 1, "General MIDI software synthesizer"};
  return true;
}

void FluidMidi::SynthFormat(WaveFormat& format, uint32_t& bufferBytes) const {
  format = {};
  format.channels = 2;
  format.bitsPerSample = 16;
  format.blockAlign = 4;
  format.samplesPerSec = outputRate_;
  format.avgBytesPerSec = outputRate_ * 4;
  // One second of sound: at 44100 Hz this is 44100 * 4 = 176400 bytes.
  bufferBytes = format.avgBytesPerSec;
}

bool FluidMidi::OutputFormat(uint32_t portId, WaveFormat& format, uint32_t& bufferBytes) {
  if (portId != kSynthPortId) return false;
  SynthFormat(format, bufferBytes);
  return true;
}

std::unique_ptr<MidiSynth> FluidMidi::NewSynth(bool reverb) {
  std::filesystem::path font = SoundFont();
  if (font.empty()) return nullptr;
  return std::make_unique<FluidSynthPort>(font, reverb, outputRate_);
}

std::unique_ptr<MidiSynth> FluidMidi::CreateSynth(uint32_t portId, bool reverb) {
  if (portId != kSynthPortId) return nullptr;
  return NewSynth(reverb);
}

std::vector<std::filesystem::path> DebianSoundFonts() {
  return {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2",
          "/usr/share/sounds/sf2/default-GM.sf2"};
}

}  // namespace platform
