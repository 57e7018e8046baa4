#pragma once
#include <cstdint>

struct Engine;

// The kind routine of emitters (kind 15), once a frame while the state is above 299: the
// emission timer, the draw offset, the drift, then one pass over the pool that shifts each
// particle's trail, moves, culls, draws, ages and lets it die, inside the drawing set-up.
void UpdateEmitter(Engine& e, int32_t index);
// The kind routine of paused emitters (kind 16): draws the particles where they stand.
void ParticleSystemRoutine(Engine& e, int32_t index);

// Hands the particle layer's routines down to the object layer: the two emitter kinds'
// routines into the kind table and the emission into `ObjectData::HandedDown`.
void HandDownParticleRoutines(Engine& e);
