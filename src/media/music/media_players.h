#pragma once
#include <cstdint>
#include <string>

struct Engine;

// The media players by number: `player` 0-127 (others are ignored), `copy` one copy or a
// negative number (the commands pass -9999) for all copies.

// Opens `name` in the first free player; its number (also when the file did not open), or
// 128 when every player is in use.
int32_t MediaOpen(Engine& e, const std::string& name, int32_t copies);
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
// The master volume sAudVol alone.
void MediaResetVolume(Engine& e, int32_t player, int32_t copy);
// Closes the player's file.
void MediaRelease(Engine& e, int32_t player);
