#pragma once
#include <cstdint>
#include <string>

struct Engine;

// Routines of the MIDI, CD-audio and media-player layers that the tune commands reach
// through `TuneDevices` (script/tune_devices.h).

namespace moMusic {

// Plays the MIDI file `name` of the program folder, looping or once.
void PlayMidi(Engine& e, const std::string& name, bool loop);
// Reads the disc's track table; plays track `track` (repeating).
void ReadCdTracks(Engine& e);
void PlayCdTrack(Engine& e, int32_t track);
// Whether CD audio is open; marks it closed.
bool CdAudioOpen(Engine& e);
void MarkCdAudioClosed(Engine& e);
// One MCI command string: 0 on success, with the answer text in `answer`.
uint32_t SendMciString(Engine& e, const std::string& command, std::string& answer);

}  // namespace moMusic

// The media players: `player` 0-127 (others ignored), `copy` one copy or -9999 for all.
void MediaPlay(Engine& e, int32_t player, int32_t copy);
void MediaPlayLoop(Engine& e, int32_t player, int32_t copy);
void MediaStop(Engine& e, int32_t player, int32_t copy);
void MediaTogglePause(Engine& e, int32_t player, int32_t copy);
// Volume 0-10000 under the master volume sAudVol.
void MediaSetVolume(Engine& e, int32_t player, int32_t value, int32_t copy);
// Balance -10000 (left) to 10000 (right).
void MediaSetBalance(Engine& e, int32_t player, int32_t value, int32_t copy);
// Position 0-10000 of the duration.
void MediaSeek(Engine& e, int32_t player, int32_t value, int32_t copy);
// Rate value / 10000 times normal speed.
void MediaSetRate(Engine& e, int32_t player, int32_t value, int32_t copy);
