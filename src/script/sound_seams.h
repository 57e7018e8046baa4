#pragma once
#include <cstdint>
#include <string>

struct Engine;

// Routines of the MIDI, CD-audio and media-player layers that the tune commands reach
// through `TuneDevices` (script/tune_devices.h). MIDI and CD audio: media/music/mo_music.h.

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
