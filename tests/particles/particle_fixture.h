#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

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
#include "script/handed_down.h"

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
    HandDownParticleRoutines(e());
    HandDownScriptRoutines(e());  // particle scripts run when a test fills the commands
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
  // Object k a map layer over map 0 of `width` x `height` cells of `size` pixels, the cells
  // (column, row) of `solid` holding 1 and the others 0.
  void Map(int k, int width, int height, int size, const std::vector<std::pair<int, int>>& solid) {
    obj(k).SetKind(kKindMapLayer);
    MapRecord map;
    map.Width = width, map.Height = height, map.CellSize = size;
    map.Cells.assign(size_t(width * height), 0);
    for (auto [col, row] : solid) map.Cells[size_t(row * width + col)] = 1;
    e().scene.MapTable = {map};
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

// Where two worlds running the same scene first differ (the random generator, an object
// record, a pool, a back-buffer pixel), or empty.
inline std::string WorldDifference(ParticleWorld& a, ParticleWorld& b) {
  Engine &ea = a.e(), &eb = b.e();
  if (ea.random.State() != eb.random.State()) return "random state";
  for (size_t k = 0; k < ea.objects.ObjectTable.size(); ++k)
    if (ea.objects.ObjectTable[k].bytes != eb.objects.ObjectTable[k].bytes)
      return "record of object " + std::to_string(k);
  for (int32_t k = 0; k < ea.objects.Count(); ++k) {
    const ParticlePool *pa = PoolOf(ea, k), *pb = PoolOf(eb, k);
    if (!pa || !pb) {
      if (pa || pb) return "pool of object " + std::to_string(k);
      continue;
    }
    if (pa->Particles != pb->Particles) return "particles of object " + std::to_string(k);
    if (pa->Trails != pb->Trails) return "trails of object " + std::to_string(k);
  }
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y))
        return "pixel at " + std::to_string(x) + "," + std::to_string(y);
  return "";
}
