#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "common/numeric.h"
#include "media/draw/draw_fixture.h"
#include "media/draw/pixel_format.h"
#include "media/draw/primitives.h"
#include "objects/angles.h"
#include "objects/object_tables.h"
#include "particles/emission.h"
#include "particles/emitter.h"
#include "particles/emitter_update.h"
#include "particles/particle_draw.h"
#include "particles/particle_motion.h"

// A started display of 32 x 24 at 16 or 32 bits, a scene of `n` objects whose object 1 is an
// emitter, and the particle tables filled.
class ParticleWorld {
 public:
  explicit ParticleWorld(int bits = 32, int n = 4) : t_(bits) {
    started_ = t_.Start(32, 24);
    e().shell.ScreenWidth = 32;
    e().shell.ScreenHeight = 24;
    e().script.sColor = bits == 32 ? 1 : 0;
    e().objects.ObjectTable.resize(size_t(n) + 1);
    e().objects.Counts.Total = n;
    e().objects.Screen = {0, 0, 32, 24, 0, 0, 0, 0};
    BuildAngleTables(e().angles);
    InitObjectKindTable(e());
    InitParticleMotionTable(e());
    if (bits == 32)
      SetParticleDrawTable32(e());
    else
      SetParticleDrawTable16(e());
    moDraw::SetClip(e(), 0, 0, 32, 24);
  }
  bool started() const { return started_; }
  Engine& e() { return t_.e(); }
  ObjectRecord& obj(int k) { return e().objects.ObjectTable.at(size_t(k)); }

  // Emitter k of `capacity` particles with trails of `trail` points, living `life` frames;
  // time scale 1, state 400.
  ObjectRecord& Emitter(int k, int capacity, int trail = 0, int life = 100) {
    ObjectRecord& r = obj(k);
    r.SetKind(kKindEmitter);
    r.SetState(kStateActive);
    r.Set(field::emCapacity, capacity);
    r.Set(field::emTrailLength, trail);
    r.Set(field::emMaxLife, life);
    r.Set(field::emTimeScale, 100);
    r.Set(field::emInterval, 1000000);
    return r;
  }
  void Alloc() {
    FreeParticleArrays(e());
    AllocParticleArrays(e());
  }
  Particle& P(int k, int slot) { return PoolOf(e(), k)->Particles.at(size_t(slot)); }
  TrailPoint* Trail(int k, int slot) { return PoolOf(e(), k)->Trail(size_t(slot)); }
  uint32_t Pixel(int x, int y) { return t_.back().RawPixel(x, y); }
  platform::Surface& back() { return t_.back(); }
  void ClearScreen() { back().Fill(platform::Rect{0, 0, 32, 24}, 0); }
  // The pixel value of colour 0x00BBGGRR in the back buffer's format.
  uint32_t Raw(uint32_t colour) { return moDraw::ColorToPixel(e().draw, colour); }

 private:
  DrawTest t_;
  bool started_ = false;
};
