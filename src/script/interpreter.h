#pragma once
#include <cstdint>

struct Engine;

// Script runs stop on their own far above anything a working script needs: calls nested
// this deep, or more lines in one run than `ScriptState::MaxRunLines`, end the whole run
// (reported once).
constexpr int32_t kMaxCallDepth = 256;

// Motion routine of motion type 1: route, velocity and script for one object and frame.
void MotionScript(Engine& e, int32_t object);
// Motion routine of motion type 3: script only.
void MotionScriptOnly(Engine& e, int32_t object);
// Runs the 50 lines of event object `event` for running object `object`.
void RunEventScript(Engine& e, int32_t object, int32_t event);
// Opcode 20: runs another event's lines as a subroutine of the running object.
void CmdCallEvent(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
