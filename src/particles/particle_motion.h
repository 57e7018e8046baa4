#pragma once
#include <cstdint>

struct Engine;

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
