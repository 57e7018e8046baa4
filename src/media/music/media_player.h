#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/media/media.h"

struct Engine;

namespace moMusic {

inline constexpr int32_t kMediaPlayerCount = 128;
// Copy arrays have this many entries; at most kMediaCopiesMax of them are used.
inline constexpr int32_t kMediaCopySlots = 64;
inline constexpr int32_t kMediaCopiesMax = 63;
// What the commands pass for "every copy"; any negative copy means the same.
inline constexpr int32_t kAllCopies = -9999;

// One tune file open in up to 63 graphs (copies), so that plays of it can overlap. A copy
// argument of 0 or more addresses that copy (ignored unless below the copy count), a
// negative one every copy. Positions are in 100-ns units.
class MediaPlayer {
 public:
  // Opens the game file `name` in `copies` graphs (1 to 63; more are taken as 63).
  bool Open(Engine& e, const std::string& name, int32_t copies);
  void Release();

  void Rewind(int32_t copy);
  // Seeks to value / 10000 of the duration.
  void Seek(int32_t value, int32_t copy);
  void Play(int32_t copy);
  void PlayLoop(int32_t copy);
  // Stops and rewinds each playing copy.
  void Stop(int32_t copy);
  void TogglePause(int32_t copy);
  void SetRate(double rate, int32_t copy);
  // Hundredths of a decibel, -10000 to 0.
  void SetVolume(int32_t volume, int32_t copy);
  // -10000 (left) to 10000 (right).
  void SetBalance(int32_t balance, int32_t copy);
  // Handles every event the graphs queued: completion rewinds a looping copy and stops
  // the others; a user abort stops.
  void TakeEvents();

  std::array<std::unique_ptr<platform::MediaGraph>, kMediaCopySlots> Graphs;
  int64_t StartPosition = 0;
  int64_t LatestPosition = 0;
  int64_t Duration = 0;
  uint8_t InUse = 0;
  std::array<uint8_t, kMediaCopySlots> Playing{};
  std::array<uint8_t, kMediaCopySlots> Looping{};
  std::array<uint8_t, kMediaCopySlots> Paused{};
  int32_t CopyCount = 0;

 private:
  // Calls `f(copy)` for the copy, or for every copy when it is negative.
  template <class F>
  void ForCopies(int32_t copy, F f);
  void Start(int32_t copy, bool loop);
};

// The 128 players; they live as long as the engine and release their files with it.
struct MediaPlayerTable {
  std::array<MediaPlayer, kMediaPlayerCount> Players;
};

}  // namespace moMusic
