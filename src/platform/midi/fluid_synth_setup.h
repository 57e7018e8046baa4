#pragma once
#include <fluidsynth.h>

#include <cstdint>
#include <filesystem>

namespace platform {

// A General MIDI software synthesizer with its settings, as every player of standard MIDI
// files here makes it: the sound font loaded, rendering at `rate`, its player timed by the
// samples rendered (so a tune moves exactly as fast as the mixer plays it, also offline).
// Library messages are silenced once. Holds nothing when it could not start.
class GmSynth {
 public:
  GmSynth() = default;
  GmSynth(const std::filesystem::path& soundFont, uint32_t rate, bool reverb);
  ~GmSynth() { Reset(); }
  GmSynth(GmSynth&& o) noexcept { Take(o); }
  GmSynth& operator=(GmSynth&& o) noexcept {
    if (this != &o) {
      Reset();
      Take(o);
    }
    return *this;
  }
  GmSynth(const GmSynth&) = delete;
  GmSynth& operator=(const GmSynth&) = delete;

  fluid_synth_t* get() const { return synth_; }
  explicit operator bool() const { return synth_ != nullptr; }
  void Reset();

 private:
  void Take(GmSynth& o) {
    settings_ = o.settings_;
    synth_ = o.synth_;
    o.settings_ = nullptr;
    o.synth_ = nullptr;
  }
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
};

}  // namespace platform
