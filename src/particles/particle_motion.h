#pragma once
#include <cstdint>

#include "particles/particle_state.h"

struct Engine;
struct ObjectRecord;

// Fills ParticleMotionTable (styles 0-12; 0 and 11 move nothing).
void InitParticleMotionTable(Engine& e);

// The motion styles: each moves alive particle `slot` of emitter `emitter`.
void ParticleMoveLinear(Engine& e, int32_t emitter, int32_t slot);
void ParticleMoveAccel(Engine& e, int32_t emitter, int32_t slot);
void ParticleMoveCollide(Engine& e, int32_t emitter, int32_t slot);
void ParticleMoveTurn(Engine& e, int32_t emitter, int32_t slot);
void ParticleMoveWobble(Engine& e, int32_t emitter, int32_t slot);
void ParticleMoveRandomCollide(Engine& e, int32_t emitter, int32_t slot);
void ParticleSteerY(Engine& e, int32_t emitter, int32_t slot);
void ParticleSteerX(Engine& e, int32_t emitter, int32_t slot);
void ParticleSteerXY(Engine& e, int32_t emitter, int32_t slot);
void ParticleTurnToTarget(Engine& e, int32_t emitter, int32_t slot);
void ParticleRunScript(Engine& e, int32_t emitter, int32_t slot);

// Readies the scratch record for the script of motion style 12, once per update of the
// emitter, before its particle pass.
void PrepareParticleScript(Engine& e, int32_t emitter);

// Runs motion routine `m` on particle `p` of emitter record `r` that the caller has already
// looked up, when `m` is one of the plain styles that change nothing but the particle (linear,
// accelerating): the same result as calling it, without finding the emitter again for every
// particle. False, having done nothing, for every other routine.
bool MoveLookedUp(Engine& e, ParticleMotionRoutine m, const ObjectRecord& r, Particle& p);
