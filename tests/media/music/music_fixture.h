#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/harness.h"

// One event of a MIDI track at a time in milliseconds (120 beats a minute, 480 ticks a beat,
// so 960 ticks a second).
struct MidiEvent {
  uint32_t atMs = 0;
  std::vector<uint8_t> bytes;  // status and data, or FF type length data for a meta event
};
// A format-0 standard MIDI file holding these events in order, ended at `endMs`.
std::vector<uint8_t> MidiFile(const std::vector<MidiEvent>& events, uint32_t endMs);
// A piano note of `noteMs` at the start of a tune of `endMs`.
std::vector<uint8_t> OneNoteTune(uint32_t noteMs, uint32_t endMs);

// The sound font the null synthesizer reads, and the real MIDI files of the openmsx set;
// tests skip when they are not installed.
bool HaveSoundFont();
std::vector<std::filesystem::path> RealMidiFiles();

// The loudest sample of a stretch of mixed output.
int Peak(const std::vector<int16_t>& samples);
// The peaks of `chunks` successive stretches of `chunkMs` of the null output.
std::vector<int> Envelope(Harness& h, int chunks, uint32_t chunkMs = 100);

void WriteGameFile(Harness& h, const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// Silence in the mix is exactly 0; a sounding note is far above this.
inline constexpr int kAudible = 200;
