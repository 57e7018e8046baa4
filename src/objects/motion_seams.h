#pragma once
#include <cstdint>

#include "objects/object_routines.h"
#include "particles/emission.h"
#include "script/interpreter.h"
#include "script/object_commands.h"
#include "script/variables.h"

struct Engine;

// Routines the motion layer calls that other areas provide: the script run, the variable
// tables, the object-control commands, the empty table routine and particle emission.

