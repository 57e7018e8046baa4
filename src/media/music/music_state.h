#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/memory_budget.h"
#include "media/music/media_player.h"
#include "platform/mci/mci.h"
#include "platform/midi/midi.h"

namespace moMusic {

inline constexpr int kMaxPorts = 16;
// Port names keep at most this many bytes (CP932).
inline constexpr size_t kPortNameLength = 31;
inline constexpr int kCdRecords = 100;

// One output port the port search kept.
struct PortEntry {
  platform::MidiPortCaps caps;
  std::string name;  // CP932
};

// Record 0 holds the disc's length in its length fields; record t describes track t.
struct CdTrackRecord {
  int32_t positionMinutes = 0;
  int32_t positionSeconds = 0;
  int32_t positionFrames = 0;
  int32_t lengthMinutes = 0;
  int32_t lengthSeconds = 0;
  int32_t lengthFrames = 0;
};

// MIDI and CD audio. The media players keep their own state.
struct State {
  // 1: MIDI through the synthesizer port ("DirectMusic" in sound slot 0); 0: through the MCI
  // sequencer.
  int32_t DirectMusicReady = 0;
  int32_t MidiPlaying = 0;
  int32_t MidiLoop = 1;
  // A tune that plays once ended (the main loop's poll); cleared by the next play.
  int32_t MusicEnded = 0;

  MediaPlayerTable Media;
  // The port search.
  std::array<std::unique_ptr<PortEntry>, kMaxPorts> Ports;
  int32_t PortCount = -1;
  int32_t DefaultPort = -1;
  // Channel groups asked of the next port: what the last port could take.
  uint32_t ChannelGroups = 0;
  // The synthesizer port and whether a tune is loaded into it.
  std::unique_ptr<platform::MidiSynth> Port;
  bool SegmentLoaded = false;

  // The command-string devices (MCI sequencer and CD audio), made at first use.
  std::unique_ptr<platform::Mci> Mci;
  // The bytes of the tune the sequencer holds, taken from the load budget while it is open.
  BudgetLease SequencerHeld;

  std::array<CdTrackRecord, kCdRecords> CdTracks{};
  int32_t CdTrackCount = 0;
  int32_t CdOpen = 0;
  int32_t CdFirst = 0;
  int32_t CdLast = 0;
  int32_t CdLoop = 1;
};

}  // namespace moMusic
