#pragma once
#include <array>
#include <cstdint>

#include "particles/emitter.h"
#include "platform/display/surface.h"

struct Engine;

// The particle draw styles. Styles 1-15 and 20-29 plot into the locked drawing target through
// the software primitives and come in 16-bit and 32-bit forms; styles 16-19 draw the emitter's
// sprite object through its own draw type and serve both depths. Styles 20-29 add their
// colour to the pixels already there.

// What drawing the particles of one emitter (the owner) with another's look (the drawer, the
// same emitter but in mirror drawing) needs: the owner's pool, the drawer's settings and the
// locked target. A pass makes it once and again whenever `ParticleData::Changes` moved.
// A colour as the pixel primitives use it: the value stored, and the channels the saturating
// sum adds.
struct ParticleInk {
  uint32_t colour = 0, pixel = 0;
  uint32_t red = 0, green = 0, blue = 0;
};

// The colours of a trail, one per point or segment drawn: accumulators that start at the tail
// (rising) or the head (falling) and move by the trail steps. The first kKept are worked out
// once per drawer; later ones go on from where those stopped.
struct TrailInks {
  static constexpr int kKept = 16;
  std::array<ParticleInk, kKept> kept{};
  double red = 0, green = 0, blue = 0;  // the accumulators after the kept ones
  double stepRed = 0, stepGreen = 0, stepBlue = 0;
};

struct ParticleDrawer {
  Engine* e = nullptr;
  int32_t owner = 0, drawer = 0;
  EmitterRef own;
  const ObjectRecord* drw = nullptr;
  int32_t ox = 0, oy = 0;  // the drawer's draw offset
  int32_t maxLife = 0;     // the owner's
  bool half = false;       // dHalfAB
  // The head and tail colours, and the components the life colour starts from and steps by.
  uint32_t head = 0, tail = 0;
  double headRed = 0, headGreen = 0, headBlue = 0;
  double tailRed = 0, tailGreen = 0, tailBlue = 0;
  double lifeRed = 0, lifeGreen = 0, lifeBlue = 0;
  double trailRed = 0, trailGreen = 0, trailBlue = 0;
  ParticleInk headInk;
  TrailInks rising, falling;
  // The ink of the life colour last worked out, and the life it was for: particles emitted
  // together share their life, so most ask for the colour the one before them did.
  mutable bool lifeInkKept = false;
  mutable int32_t lifeInkLife = 0;
  mutable ParticleInk lifeInk;
  // The locked target as the primitives see it: no pixels, not locked; `in` is the clip
  // rectangle kept inside the target.
  uint8_t* pixels = nullptr;
  int64_t pitch = 0;
  platform::Rect in{};

  explicit operator bool() const { return drw != nullptr; }
};

// The drawer of `owner`'s particles with `drawer`'s look; empty when either is no emitter.
ParticleDrawer MakeParticleDrawer(Engine& e, int32_t owner, int32_t drawer);

// Entry 0 nothing; 1-15 and 20-29 the 16-bit styles; 16-19 the sprite styles.
void SetParticleDrawTable16(Engine& e);
// The same with the 32-bit styles.
void SetParticleDrawTable32(Engine& e);
// All 30 entries draw nothing (a skipped frame).
void ClearParticleDrawTable(Engine& e);

// The sprite styles, for both depths.
void ParticleDrawSprite(const ParticleDrawer& d, int32_t slot);
void ParticleDrawSpriteTrail(const ParticleDrawer& d, int32_t slot);
void ParticleDrawSpriteLife(const ParticleDrawer& d, int32_t slot);
void ParticleDrawSpriteTrailLife(const ParticleDrawer& d, int32_t slot);

// True for the draw styles that draw the sprite object (16-19), which need no lock.
inline bool IsSpriteDrawStyle(int32_t style) { return style >= 16 && style <= 19; }
// True for the additive styles (20-29), which read the pixels back.
inline bool IsAdditiveDrawStyle(int32_t style) { return style >= 20 && style <= 29; }
