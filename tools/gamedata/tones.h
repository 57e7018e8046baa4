#pragma once
#include <cstdint>
#include <vector>

namespace gamedata {

// A mono sine tone of `hz` lasting `ms` milliseconds at `rate` frames a second, at half of
// full scale, with 5 ms fades at both ends so it starts and stops without a click.
std::vector<int16_t> ToneSamples(uint32_t rate, uint32_t hz, uint32_t ms);

// The tone as a 16-bit PCM RIFF WAVE file.
std::vector<uint8_t> ToneWav(uint32_t rate, uint32_t hz, uint32_t ms);
// The tone as an Ogg Vorbis file; empty when the encoder refuses the rate.
std::vector<uint8_t> ToneOgg(uint32_t rate, uint32_t hz, uint32_t ms);

}  // namespace gamedata
