#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/midi/midi.h"

namespace platform {

// The MIDI facility over FluidSynth: one output port, a General MIDI software synthesizer
// that renders into a buffer of our mixer with the first sound font of the list that
// exists. Nothing heavy happens before a tune is loaded: the sound font is read then.
class FluidMidi : public Midi {
 public:
  static constexpr uint32_t kSynthPortId = 1;

  FluidMidi(std::vector<std::filesystem::path> soundFonts, uint32_t outputRate);

  bool Available() override;
  uint32_t DefaultPortId() override;
  bool EnumPort(uint32_t index, MidiPortCaps& caps) override;
  bool OutputFormat(uint32_t portId, WaveFormat& format, uint32_t& bufferBytes) override;
  std::unique_ptr<MidiSynth> CreateSynth(uint32_t portId, bool reverb) override;

  // The sound font in use: the first of the list that exists (empty: none).
  std::filesystem::path SoundFont() const;

 protected:
  // The synthesizer itself, whatever port it stands for.
  std::unique_ptr<MidiSynth> NewSynth(bool reverb);
  // The port's own output: the mixer's rate, 16-bit stereo, one second of buffer.
  void SynthFormat(WaveFormat& format, uint32_t& bufferBytes) const;

  std::vector<std::filesystem::path> soundFonts_;
  uint32_t outputRate_;
};

// The General MIDI sound fonts Debian installs, in the order they are preferred.
std::vector<std::filesystem::path> DebianSoundFonts();

}  // namespace platform
