#pragma once
#include <cstdint>

struct Engine;

// Fills the kind table: sprites run their motion routine; cameras, map layers and emitters
// their own routines; every other kind nothing.
void InitObjectKindTable(Engine& e);
// Fills the motion table (motion types 0-11).
void InitMotionTypeTable(Engine& e);

// The kind routine of sprites: the motion routine of the object's motion type.
void RunMotionRoutine(Engine& e, int32_t index);
