#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Whether the bytes are a standard MIDI file the synthesizer can play: a header chunk of
// format 0, 1 or 2 with 1 to 128 tracks and a ticks-per-quarter-note division, followed by
// as many complete track chunks whose events all parse within their chunk (chunks of other
// kinds are skipped). Every read is bounded by the data; hostile files are simply refused.
bool IsPlayableMidiFile(const uint8_t* data, size_t size);

}  // namespace platform
