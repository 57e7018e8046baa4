#pragma once
#include <cstdint>
#include <istream>
#include <optional>
#include <vector>

namespace platform {

// The whole of a MIDI file open in `in`: its size is taken once and checked against `cap`,
// and no more than that size is read, however the file grows meanwhile. Nothing when the
// size is 0 or over the cap, or the file holds less than it did.
std::optional<std::vector<uint8_t>> ReadWholeMidiFile(std::istream& in, uint64_t cap);

}  // namespace platform
