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

// The media players.
#include "media/music/media_players.h"
