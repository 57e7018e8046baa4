#pragma once

struct Engine;

// Hands the script layer's routines down to the object layer: the script runs of motion
// types 1 and 3 into the motion table, and the variable reads and the kill, stop and start
// commands that routes and angle motion use into `ObjectData::HandedDown`.
void HandDownScriptRoutines(Engine& e);
