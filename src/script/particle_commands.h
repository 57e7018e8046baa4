#pragma once
#include <cstdint>

struct Engine;

// The particle commands: emissions at chosen places, two emitter setters, and the particle hit
// tests that count the particles touching the running object (or its group) and answer each
// touch with a collision response. Every emitter number is checked: an object that is no
// emitter (kind 15 or 16) is skipped, and a single-emitter command then leaves `cRetVal` alone.
// Each takes the running object's number and the four arguments of its line.

// 118: emitter a1, count a2, origin from slots a3 and a4; `cRetVal` the particles spawned.
void CmdEmitParticlesAt(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// 119: as 118 with the origin from slots a3, a3 + 1 and the heading from slot a4.
void CmdEmitParticlesAtDir(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);
// 190: origin from slots a3, a3 + 1; heading, speed, heading step, circle angle, radius and
// circle step from slots a4 to a4 + 5; the count a2, or slot a4 + 6 when a2 is 0.
void CmdEmitBurst(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// 189: the steering target (slot a2, else a3). 240: the aim target.
void CmdSetEmitterParam47(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdSetEmitterParam110(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);

// 188 / 191: particles of emitter a1 against the running box / circle, extent a2, restitution
// a3 in hundredths, response a4 (bounce, kill or chains).
void CmdParticleHitBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdParticleHitCircle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
// 203: as 188, the restitution and the trail points tested from slots a3, a3 + 1; the trail
// points of each particle are tested too.
void CmdParticleTrailHitBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4);
// 243, 244, 253-256: emitters a1 to a2, extent a3, response a4 without bounces; box, circle,
// against each group member's box or circle, zoomed box, zoomed circle.
void CmdParticleHitBoxRange(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4);
void CmdParticleHitCircleRange(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                               int32_t a4);
void CmdGroupParticleHitBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4);
void CmdGroupParticleHitCircle(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                               int32_t a4);
void CmdParticleHitBoxZoom(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);
void CmdParticleHitTest(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
