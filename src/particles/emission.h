#pragma once
#include <cstdint>

struct Engine;

// One emission of emitter `emitter` (an object of kind 15 or 16; any other number does
// nothing): the derived values when not ready, the aim, then up to `emCount` particles into
// free slots probed from `emCursor` on. Emissions nested deeper than kMaxEmitDepth are refused.
void EmitParticles(Engine& e, int32_t emitter);

// Works out the emitter's derived values (colour, blend and zoom steps, the working clip
// rectangle, the time scale) and marks it ready.
void SetUpEmitter(Engine& e, int32_t emitter);
// The shorter set-up of a mirror emitter, from the steps of its source emitter.
void SetUpMirror(Engine& e, int32_t emitter);

// Fires the chained emitter `target` at (x, y) with `count` particles: with `flags` bit 0 its
// heading becomes `heading`, with bit 1 its speed `speed`. Every chain (spawn, death, tile
// hits, hit commands) comes here: a target of 0 or below is no chain, and a target that is
// no emitter fires nothing.
void FireChain(Engine& e, int32_t target, int32_t count, int32_t flags, float x, float y,
               int32_t heading, int32_t speed);
// Fires a chain with the heading of the particle's velocity and `speed` (pixels a frame) in
// hundredths, truncated.
void FireChainFromVelocity(Engine& e, int32_t target, int32_t count, int32_t flags, float x,
                           float y, float vx, float vy, double speed);

// A random fraction of the shared generator: 0 <= u < 1.
double RandomFraction(Engine& e);
