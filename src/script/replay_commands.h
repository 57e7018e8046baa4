#pragma once
#include <cstdint>
#include <string>

struct Engine;

// The input recorder's commands: record the frame's inputs (op 99), replay one frame (op
// 100), write and read the replay file with the random seed (ops 101, 102), empty the
// recording (op 103).
void CmdRecordInput(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdReplayInput(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSaveInputRecord(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdLoadInputRecord(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdClearInputRecord(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// The inputs of this frame as the recorder stores them: the keys and joystick 1, not the
// replayed inputs.
uint8_t RecordingMask(const Engine& e);
// "record" N ".dat".
std::string ReplayFileName(int32_t n);
