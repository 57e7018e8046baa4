#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/audio.h"

namespace moSound {

// The format block handed around with sound data: a WAVEFORMATEX of 18 bytes plus its
// extra bytes, little-endian.
inline constexpr size_t kWaveFormatExSize = 18;
inline constexpr size_t kWaveHeaderSize = 44;

// Reads a RIFF file image the way the multimedia file functions walk it: the first chunk
// must be "RIFF" of form "WAVE" (or the marked "QAVE"); "fmt " (at least 16 bytes) and
// "data" are searched for among its sub-chunks, each skipped by its size and pad byte, from
// the start of the form. False when any step fails; the outputs are then empty.
bool ParseRiffWave(std::span<const uint8_t> file, std::vector<uint8_t>& format,
                   std::vector<uint8_t>& data);

// The canonical 44-byte header of 16-bit PCM data.
void BuildWaveHeader(uint8_t out[kWaveHeaderSize], uint16_t channels, uint32_t rate,
                     uint32_t dataSize);

// The buffer layout of a format block (the leading 16 bytes); false when it is too short. PCM
// in the extensible layout (tag 0xFFFE, the PCM subformat, valid bits within the container's)
// is given as plain PCM; any other tag is kept, for the device to refuse.
bool FormatFromBlock(std::span<const uint8_t> block, platform::WaveFormat& out);

}  // namespace moSound
