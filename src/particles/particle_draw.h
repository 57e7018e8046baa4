#pragma once
#include <cstdint>

struct Engine;

// The particle draw styles. Styles 1-15 and 20-29 plot into the locked drawing target through
// the software primitives and come in 16-bit and 32-bit forms; styles 16-19 draw the emitter's
// sprite object through its own draw type and serve both depths. Styles 20-29 add their
// colour to the pixels already there.

// Entry 0 nothing; 1-15 and 20-29 the 16-bit styles; 16-19 the sprite styles.
void SetParticleDrawTable16(Engine& e);
// The same with the 32-bit styles.
void SetParticleDrawTable32(Engine& e);
// All 30 entries draw nothing (a skipped frame).
void ClearParticleDrawTable(Engine& e);

// The sprite styles, for both depths.
void ParticleDrawSprite(Engine& e, int32_t owner, int32_t slot, int32_t drawer);
void ParticleDrawSpriteTrail(Engine& e, int32_t owner, int32_t slot, int32_t drawer);
void ParticleDrawSpriteLife(Engine& e, int32_t owner, int32_t slot, int32_t drawer);
void ParticleDrawSpriteTrailLife(Engine& e, int32_t owner, int32_t slot, int32_t drawer);

// True for the draw styles that draw the sprite object (16-19), which need no lock.
inline bool IsSpriteDrawStyle(int32_t style) { return style >= 16 && style <= 19; }
// True for the additive styles (20-29), which read the pixels back.
inline bool IsAdditiveDrawStyle(int32_t style) { return style >= 20 && style <= 29; }
