#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The input recorder: a run-length recording of the eight inputs (up, right, down, left,
// buttons 1 to 4 as mask bits 1 to 128), kept for the whole process.

// One run of frames with the same inputs; also the unit of the replay file (8 bytes):
//   0 u8 input mask (0xFF ends a recording)   1-3 padding, 0 when written
//   4 i32 frame count
struct ReplayEntry {
  static constexpr size_t kSize = 8;
  static constexpr size_t kMaskOffset = 0;
  static constexpr size_t kFramesOffset = 4;
  static constexpr uint8_t kEndMask = 0xFF;

  uint8_t Mask = 0;
  int32_t Frames = 0;

  static ReplayEntry Read(const uint8_t* b);
  void Write(uint8_t* b) const;
  bool operator==(const ReplayEntry&) const = default;
};
static_assert(ReplayEntry::kMaskOffset == 0 &&
              ReplayEntry::kFramesOffset + 4 == ReplayEntry::kSize);

// A replay file "record" N ".dat": i32 random seed, i32 n, then n entries, entry 0 first.
namespace replay_layout {
inline constexpr size_t kSeedOffset = 0;
inline constexpr size_t kCountOffset = 4;
inline constexpr size_t kEntriesOffset = 8;
static_assert(kCountOffset == kSeedOffset + 4 && kEntriesOffset == kCountOffset + 4);
}  // namespace replay_layout

struct ReplayState {
  static constexpr int32_t kEntries = 65535;
  // The position of a recording that is full or a replay that has ended.
  static constexpr int32_t kEnded = 0xFFFF;

  // Every byte 0 at process start: no end marker until a clear or a load.
  std::vector<ReplayEntry> Buffer = std::vector<ReplayEntry>(size_t(kEntries));
  int32_t Position = 0;  // the current entry, or kEnded
  // Consecutive replayed frames of each input.
  std::array<int32_t, 8> HoldCounters{};
};
