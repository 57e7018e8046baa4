#pragma once
#include <cstdint>

#include "script/interpreter.h"
#include "script/object_commands.h"
#include "script/variables.h"

struct Engine;

// Routines the motion layer calls that other areas provide: the script run, the variable
// tables, the object-control commands and particle emission.

// The empty routine of the object tables.
void DoNothing(Engine& e, int32_t index);

// One emission of the particle emitter with that object number.
void EmitParticles(Engine& e, int32_t emitter);
