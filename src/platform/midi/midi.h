#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace platform {

// What the port search learns of one MIDI port.
struct MidiPortCaps {
  uint32_t id = 0;
  bool output = false;  // an output-class port: a synthesizer or a MIDI out
  uint32_t maxChannelGroups = 0;
  std::string description;  // UTF-8
};

// One General MIDI synthesizer playing one standard MIDI file at a time into a buffer of the
// mixer. Main thread only; it renders on whichever thread mixes its buffer.
class MidiSynth {
 public:
  virtual ~MidiSynth() = default;

  // From now on the synthesizer renders into `sink` as the mixer plays it, and sets it
  // playing (looping). The sink keeps the renderer alive; after the synthesizer goes it is
  // silent. False when the sink's format cannot be rendered.
  virtual bool Connect(SoundBuffer& sink) = 0;
  // Takes a standard MIDI file in place of the last one (stopped). False, with nothing
  // loaded, when the bytes are not a playable MIDI file or the synthesizer cannot start.
  virtual bool Load(const std::vector<uint8_t>& smf) = 0;
  // Plays the loaded file from its start, repeating without end or once.
  virtual void Play(bool repeat) = 0;
  // Silence at once.
  virtual void Stop() = 0;
  // Whether the loaded file still plays: false after Stop and once a single play ended.
  virtual bool Playing() const = 0;
  virtual void Unload() = 0;
};

// The MIDI facility: its ports and the synthesizers on them.
class Midi {
 public:
  virtual ~Midi() = default;

  // Whether a synthesizer can run here at all (the library and a General MIDI sound font).
  virtual bool Available() = 0;
  // The port search: the default port's id, and port `index` (false past the last one).
  virtual uint32_t DefaultPortId() = 0;
  virtual bool EnumPort(uint32_t index, MidiPortCaps& caps) = 0;
  // The wave format and buffer size of the port's output; false when it cannot tell.
  virtual bool OutputFormat(uint32_t portId, WaveFormat& format, uint32_t& bufferBytes) = 0;
  // A synthesizer on the port (with reverb when asked); nullptr when none can be made.
  virtual std::unique_ptr<MidiSynth> CreateSynth(uint32_t portId, bool reverb) = 0;
};

}  // namespace platform
