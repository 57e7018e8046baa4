#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/midi/fluid_midi.h"

namespace platform {

// The General MIDI sound font of the null platform.
inline const std::filesystem::path kNullSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The null MIDI facility: the same synthesizer, rendering only when a test mixes the null
// audio output, with a port list and failures a test can set. It reads Debian's small
// General MIDI sound font, so results do not depend on which larger ones are installed.
class NullMidi : public FluidMidi {
 public:
  explicit NullMidi(uint32_t outputRate = 44100) : FluidMidi({kNullSoundFont}, outputRate) {
    MidiPortCaps synth;
    FluidMidi::EnumPort(0, synth);
    ports.push_back(synth);
    defaultPort = synth.id;
  }

  // Test controls.
  bool unavailable = false;    // as without a sound font: no synthesizer starts
  bool formatUnknown = false;  // the port cannot tell its output format
  std::vector<MidiPortCaps> ports;
  uint32_t defaultPort = 0;
  void UseSoundFont(const std::filesystem::path& font) { soundFonts_ = {font}; }
  // Records: the ports synthesizers were made for.
  std::vector<uint32_t> synthPorts;

  bool Available() override { return !unavailable && FluidMidi::Available(); }
  uint32_t DefaultPortId() override { return defaultPort; }
  bool EnumPort(uint32_t index, MidiPortCaps& caps) override {
    if (index >= ports.size()) return false;
    caps = ports[index];
    return true;
  }
  bool OutputFormat(uint32_t, WaveFormat& format, uint32_t& bufferBytes) override {
    if (formatUnknown) return false;
    SynthFormat(format, bufferBytes);
    return true;
  }
  // The one synthesizer stands for whichever port is asked for.
  std::unique_ptr<MidiSynth> CreateSynth(uint32_t portId, bool reverb) override {
    if (!Available()) return nullptr;
    synthPorts.push_back(portId);
    return NewSynth(reverb);
  }
};

}  // namespace platform
