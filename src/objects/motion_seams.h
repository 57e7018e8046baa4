#pragma once
#include <cstdint>

struct Engine;

// Routines the motion layer calls that other areas provide: the script run, the variable
// tables, the object-control commands and particle emission.

// The empty routine of the object tables.
void DoNothing(Engine& e, int32_t index);

// The event script of the object (motion types 1 and 3).
void MotionScript(Engine& e, int32_t object);
void MotionScriptOnly(Engine& e, int32_t object);

// Script variables read and written on object `object`.
double GetVar(Engine& e, int32_t object, int32_t slot);
void SetVar(Engine& e, int32_t object, int32_t slot, double value);

// Kill, stop and start as event commands 9, 10 and 11.
void CmdKillObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdStopObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdStartObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// One emission of the particle emitter with that object number.
void EmitParticles(Engine& e, int32_t emitter);
