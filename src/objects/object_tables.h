#pragma once
#include <cstdint>

struct Engine;

// Fills the kind table: sprites run their motion routine, cameras and map layers their own
// routines, every other kind nothing. The emitters' routines are the particle layer's, which
// puts them in at start-up; entries it has filled are kept.
void InitObjectKindTable(Engine& e);
// Fills the motion table (motion types 0-11).
void InitMotionTypeTable(Engine& e);

// The kind routine of sprites: the motion routine of the object's motion type.
void RunMotionRoutine(Engine& e, int32_t index);
