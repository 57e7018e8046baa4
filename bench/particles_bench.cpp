// One frame of 10,000 live particles moved and drawn by their emitter's update on a 640 x 480
// back buffer, at 16 and 32 bits: trailing lines with gravity, and additive dots. The yardstick
// in the same run is a copy of the whole back buffer (memcpy); the target is 3 ms a frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_screen.h"
#include "engine.h"
#include "media/draw/image_objects.h"
#include "media/draw/mo_draw.h"
#include "objects/angles.h"
#include "objects/object_tables.h"
#include "particles/emission.h"
#include "particles/emitter.h"
#include "particles/emitter_update.h"
#include "particles/particle_motion.h"
#include "pixman_reference.h"
#include "platform/null/null_platform.h"

namespace {

constexpr int kParticles = 10000;

void BM_ParticleFrame(benchmark::State& state) {
  const int bits = int(state.range(0));
  const int drawStyle = int(state.range(1));
  BenchScreen screen(bits);
  if (!screen.started) {
    state.SkipWithError("the display did not start");
    return;
  }
  Engine& e = screen.e;
  e.shell.ScreenWidth = 640;
  e.shell.ScreenHeight = 480;
  e.draw.WorkImage = moDraw::CreateObject(e, 640, 640, moDraw::kSystemMemory);
  e.draw.WorkImageSide = 640;
  e.objects.Screen = {0, 0, 640, 480, 0, 0, 0, 0};
  BuildAngleTables(e.angles);
  InitObjectKindTable(e);
  InitParticleMotionTable(e);
  e.objects.ObjectTable.assign(2, ObjectRecord{});
  e.objects.Counts.Total = 1;
  ObjectRecord& r = e.objects.ObjectTable[0];
  r.SetKind(kKindEmitter);
  r.SetState(kStateStopped);  // no timer: the particles below live on
  r.Set(field::emCapacity, kParticles);
  r.Set(field::emTrailLength, 4);
  r.Set(field::emMaxLife, 1 << 30);
  r.Set(field::emTimeScale, 100);
  r.Set(field::emOriginX, 320);
  r.Set(field::emOriginY, 240);
  r.Set(field::emSpreadX, 600);
  r.Set(field::emSpreadXOffset, 300);
  r.Set(field::emSpreadY, 440);
  r.Set(field::emSpreadYOffset, 220);
  r.Set(field::emDirRange, 256);
  r.Set(field::emSpeed, 50);
  r.Set(field::emAccelY, 1);
  r.Set(field::emMotionStyle, 2);
  r.Set(field::emDrawStyle, drawStyle);
  r.Set(field::emHeadRed, 255);
  r.Set(field::emHeadGreen, 200);
  r.Set(field::emTailBlue, 120);
  r.Set(field::emCount, kParticles);
  AllocParticleArrays(e);
  EmitParticles(e, 0);
  if (r.Get(field::emLive) != kParticles) {
    state.SkipWithError("the pool did not fill");
    return;
  }
  platform::Surface& back = *e.draw.BackBuffer;
  int pitch = 0;
  const uint8_t* pixels = back.Lock(pitch);
  std::vector<uint8_t> copy(size_t(pitch) * size_t(back.Height()));
  bench::RunAgainstReference(
      state,
      [&] {
        UpdateEmitter(e, 0);
        benchmark::ClobberMemory();
      },
      [&] {
        std::memcpy(copy.data(), pixels, copy.size());
        benchmark::ClobberMemory();
      },
      "memcpy");
  state.SetItemsProcessed(state.iterations() * kParticles);
}

}  // namespace

// Arguments: bits, draw style (3 trailing lines, 20 additive dots).
BENCHMARK(BM_ParticleFrame)
    ->Args({16, 3})
    ->Args({32, 3})
    ->Args({16, 20})
    ->Args({32, 20})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
