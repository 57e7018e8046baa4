#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Whether the bytes are a standard MIDI file the synthesizer can play: a header chunk of
// format 0, 1 or 2 with 1 to 128 tracks and a ticks-per-quarter-note division, followed by
// as many complete track chunks whose events all parse within their chunk (chunks of other
// kinds are skipped). Every read is bounded by the data; hostile files are simply refused.
bool IsPlayableMidiFile(const uint8_t* data, size_t size);

// The largest standard MIDI file the player reads. The synthesizer keeps a copy of the file
// and a record of some forty bytes for every event, and an event can take as little as two
// bytes of the file: a file is held some twenty times over while it plays. 16 MiB of file
// (over three hundred held) is far beyond any game's music, a few tens of kilobytes.
inline constexpr uint64_t kLargestMidiFile = uint64_t(16) << 20;

inline constexpr uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 beats a minute

// How a standard MIDI file's ticks map to time: its tempo changes from tick 0 on, and the
// tick at which its longest track ends.
struct MidiTempoMap {
  struct Change {
    uint32_t tick = 0;
    uint32_t microsPerQuarter = kDefaultMicrosPerQuarter;
  };
  uint16_t division = 0;  // ticks per quarter note
  std::vector<Change> changes;
  uint32_t endTick = 0;

  int64_t MicrosAt(uint32_t tick) const;
  uint32_t TickAt(int64_t micros) const;
  int64_t DurationMicros() const { return MicrosAt(endTick); }
};

// The tempo map of a file IsPlayableMidiFile accepts; false (and `out` untouched) otherwise.
bool ReadMidiTempoMap(const uint8_t* data, size_t size, MidiTempoMap& out);

}  // namespace platform
