// Ops 253 and 254 (particles against the members of the running object's group) with 2,000
// objects and 4,000 particles, timed turn about with op 243 (particles against the running
// object alone) over the same table in the same run; the target is a ratio of 2 at most.
#include <benchmark/benchmark.h>

#include "engine.h"
#include "objects/angles.h"
#include "particles/emitter.h"
#include "particles/particle_pools.h"
#include "pixman_reference.h"
#include "platform/null/null_platform.h"
#include "script/particle_commands.h"

namespace {

constexpr int kObjects = 2000;
constexpr int kEmitters = 4, kParticlesEach = 1000;
constexpr int kRunner = 100;
constexpr int kChildren[] = {500, 1000, 1500};

struct Table {
  Table() : platform("."), e(platform) {
    BuildAngleTables(e.angles);
    e.objects.ObjectTable.assign(size_t(kObjects) + 1, ObjectRecord{});
    e.objects.Counts.Total = kObjects;
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
      seed = seed * 1103515245u + 12345u;
      return int((seed >> 8) % uint32_t(range));
    };
    for (int k = 0; k < kObjects; ++k) {
      ObjectRecord& o = e.objects.ObjectTable[size_t(k)];
      o.SetKind(kKindSprite);
      o.SetState(kStateActive);
      o.Set(field::cXnpos, float(next(640)));
      o.Set(field::cYnpos, float(next(480)));
      o.Set(field::cHitX2, 32);
      o.Set(field::cHitY2, 32);
      o.Set(field::cHitRan, 16);
      o.Set(field::CentOffX, 16);
      o.Set(field::CentOffY, 16);
    }
    for (int c : kChildren) e.objects.ObjectTable[size_t(c)].Set(field::cParent, kRunner - c);
    for (int k = 0; k < kEmitters; ++k) {
      ObjectRecord& r = e.objects.ObjectTable[size_t(200 + 400 * k)];
      r.SetKind(kKindEmitter);
      r.Set(field::emCapacity, kParticlesEach);
    }
    AllocParticleArrays(e);
    for (int k = 0; k < kEmitters; ++k) {
      for (Particle& p : PoolOf(e, 200 + 400 * k)->Particles) {
        p.life = 1;
        p.x = float(next(64000)) / 100;
        p.y = float(next(48000)) / 100;
      }
    }
  }
  platform::NullPlatform platform;
  Engine e;
};

// Argument: 0 op 253 (boxes), 1 op 254 (circles). Response 0 changes nothing, so every
// iteration tests the same particles.
void BM_GroupParticleHits(benchmark::State& state) {
  Table t;
  auto group = state.range(0) == 0 ? CmdGroupParticleHitBox : CmdGroupParticleHitCircle;
  bench::RunAgainstReference(
      state, [&] { group(t.e, kRunner, 0, kObjects - 1, 1, 0); },
      [&] { CmdParticleHitBoxRange(t.e, kRunner, 0, kObjects - 1, 1, 0); }, "op243");
}

}  // namespace

BENCHMARK(BM_GroupParticleHits)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
