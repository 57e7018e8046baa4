#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/memory_budget.h"
#include "platform/audio/audio.h"

namespace moSound {

inline constexpr int kSlotCount = 70;
inline constexpr int kMaxVoices = 10;
// Names of 31 bytes or more are refused.
inline constexpr size_t kMaxNameLength = 30;

// One sound: 1 to 10 identical voices so the same effect can overlap itself.
struct Slot {
  bool InUse = false;
  int32_t VoiceCount = 1;
  std::array<std::unique_ptr<platform::SoundBuffer>, kMaxVoices> Voices;
  int32_t CurrentVoice = 0;  // the next voice of the round robin
  std::array<int32_t, kMaxVoices> VoiceVolume{};
  std::array<uint32_t, kMaxVoices> VoiceFrequency{};
  std::array<int32_t, kMaxVoices> VoicePan{};
  uint32_t BaseFrequency = 0;
  // -1 never reset; 0 the next current-voice play (-2) resets all voices first; 1 reset done.
  int32_t ResetArmed = -1;
  std::string Name;  // CP932 bytes
  BudgetLease Held;  // the voices' samples, taken from the memory budget
};

// Sound-effect slots and Ogg streams.
struct State {
  bool Ready = false;
  std::array<Slot, kSlotCount> Slots;
  // The program's own sound resources by upper-case name: a whole RIFF WAVE image each.
  // This player carries none; the lookup still comes after the files.
  std::map<std::string, std::vector<uint8_t>> Resources;
};

}  // namespace moSound
