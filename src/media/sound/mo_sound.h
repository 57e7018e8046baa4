#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/memory_budget.h"
#include "media/sound/stream_block.h"

struct Engine;
namespace platform {
class GameFile;
}

// Sound effects and Ogg streams over the platform's mixer.
//
// Voice addressing of every per-voice operation: a voice of 0 or more is that voice, -2 the
// slot's current round-robin voice, any other negative number all voices. Slots outside
// 0-69 or not in use, and voices at or above the slot's voice count, are ignored. Every
// operation does nothing (or returns -1 / 0) while the layer is not ready.
namespace moSound {

// 1 ready, 0 failed (silently). With no audio device the mixer plays into the null output,
// which counts as ready.
int Init(Engine& e);
// Stops and releases every voice of every slot in use.
void Release(Engine& e);
// Window activation: buffers without global focus fall silent while inactive.
void SetAppActive(Engine& e, bool active);

// A sound from a RIFF file, an Ogg Vorbis file decoded whole, or a program resource, in
// |voices| voices (0 counts as 1). The slot, or -1 after a message.
int LoadObject(Engine& e, const std::string& name, int voices);
void ReleaseObject(Engine& e, int slot);

void Play(Engine& e, int slot, int voice);
void PlayLoop(Engine& e, int slot, int voice);
void Stop(Engine& e, int slot, int voice);

// value 0..10000 scaled by the master volume sSndVol.
void SetVolume(Engine& e, int slot, int value, int voice);
// The master volume itself, not clamped.
void ResetVolume(Engine& e, int slot, int voice);
// The sound's own rate plus value x 100 Hz, clamped to 100..100000 Hz.
void SetFrequency(Engine& e, int slot, int value, int voice);
void SetPan(Engine& e, int slot, int value, int voice);

// The most a RIFF file can hold: its size word is a u32, after the tag and the word.
inline constexpr uint64_t kLargestRiffFile = 8 + uint64_t(UINT32_MAX);

// A RIFF WAVE file of the game folder, read from its open descriptor: 0 success, 1 failure
// (outputs emptied), 2 a file the budget has no room for. The file and its samples are taken
// from `budget` first.
int ReadWaveFile(const platform::GameFile& file, std::vector<uint8_t>& format,
                 std::vector<uint8_t>& data, BudgetLease& budget);

// Ogg streams: a one-second looping buffer refilled half by half, only when PlayStream is
// called. `block` is handed out as soon as it exists, also when the load then fails.
int LoadObjectOgg(Engine& e, const std::string& name, std::unique_ptr<StreamBlock>& block,
                  int voices);
void PlayStream(Engine& e, int slot, StreamBlock* block, bool loop, int voice);
void StopStream(Engine& e, int slot, StreamBlock* block);
// Fills `length` bytes from the stream (silence after its end unless `loop`): bytes written.
uint32_t DecodeOgg(StreamBlock* block, uint8_t* buffer, uint32_t length, bool loop, bool& ended);

}  // namespace moSound
