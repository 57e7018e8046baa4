#pragma once
#include <cstdint>

struct Engine;

// Commands that play, stop and shape the scene's sound effects and tunes. A sound number
// indexes the scene's sound table, an audio number its tune records; (a1, a2) numbers are
// the value of slot a2 when a2 is not 0, else the literal a1. Only the play commands
// report a number outside their table.

void CmdAudioPlay(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAudioStop(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSoundPlay(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdStopSound(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdStopMidi(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdCdPlay(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdStopCdAudio(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMidiPlay(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAudioVolume(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAudioPan(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAudioPause(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdPlaySoundEx(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAudioSeek(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdAudioSpeed(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
