#pragma once
#include <cstdint>

#include "common/memory_budget.h"

namespace platform {

// What FFmpeg may build for one open of a media file: its index of samples and what goes
// with it. Honest films and tunes need a few megabytes (an hour of pictures at 30 a second
// is about 110,000 entries); a quarter of the load budget leaves them far room.
inline constexpr uint64_t kMediaIndexBytesMax = kLoadBudgetBytes / 4;
// The most one allocation of FFmpeg may ask for: far above any picture, packet or table of
// an honest file, far below what a claim of a hostile one asks.
inline constexpr uint64_t kMediaAllocationMax = kLoadBudgetBytes / 8;
// What one claimed index entry costs FFmpeg, with the tables beside it, counted high.
inline constexpr uint64_t kMediaIndexEntryBytes = 64;

// Whether the sample tables of a QuickTime or MPEG-4 file (the open descriptor `fd` of
// `size` bytes) claim no more samples than the file can hold, nor more index than one open
// may build. Read before FFmpeg sees the file, since FFmpeg allocates what the tables claim
// before it reads them. Files of other kinds pass: their indexes are entries of the file.
bool SampleTablesFit(int fd, uint64_t size);

}  // namespace platform
