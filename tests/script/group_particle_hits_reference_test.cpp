// Ops 253 and 254 against the reference they replaced, on seeded random tables: emitters,
// sprites in and out of the running object's group, particles everywhere, every response.
// `cRetVal`, every record, particle and chained emission must agree.
#include <random>

#include "particles/particle_fixture.h"
#include "script/particle_commands.h"
#include "script/reference/reference_particle_hits.h"
#include "script/variables.h"

namespace {

// Build fills two worlds from one seed, so they start equal, and each then takes the same calls,
// one through the current commands and one through the reference. Every call works on what the
// earlier calls of its seed left behind, and the worlds are compared after each one. Agreement
// alone would also hold if nothing was ever hit, so the test counts the calls that report a hit
// and demands enough of them.
constexpr int kObjects = 24;

int Pick(std::mt19937& g, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); }

// Objects 0-23: emitters, sprites (some children of the runner, some of others), and others.
// Returns the runner.
int Build(ParticleWorld& w, uint32_t seed) {
  std::mt19937 g(seed);
  Engine& e = w.e();
  // Both worlds are reused for every seed, so the records are blanked first; the extra one past
  // the last object is not filled here.
  e.objects.ObjectTable.assign(size_t(kObjects) + 1, ObjectRecord{});
  e.random.Seed(seed);
  const int runner = Pick(g, 0, kObjects - 1);
  for (int k = 0; k < kObjects; ++k) {
    // 0 makes an emitter, 1 and 2 a sprite, 3 an event object; the runner is forced to be a
    // sprite.
    const int what = k == runner ? 1 : Pick(g, 0, 3);
    if (what == 0) {
      ObjectRecord& r = w.Emitter(k, Pick(g, 0, 30), Pick(g, 0, 3));
      r.Set(field::emChainA, Pick(g, -1, kObjects));
      r.Set(field::emChainB, Pick(g, -1, kObjects));
      r.Set(field::emChainACount, Pick(g, 0, 3));
      r.Set(field::emChainBCount, Pick(g, 0, 3));
      r.Set(field::emChainAFlags, Pick(g, 0, 3));
      r.Set(field::emChainBFlags, Pick(g, 0, 3));
      r.Set(field::emSprite, Pick(g, 0, 2) == 0 ? Pick(g, 0, kObjects - 1) : 0);
      r.Set(field::emDirRange, 256);
      r.Set(field::emSpeed, Pick(g, 0, 300));
      r.Set(field::emOneShot, int32_t(Pick(g, 0, 4) == 0));
      continue;
    }
    ObjectRecord& o = w.obj(k);
    o.SetKind(what == 3 ? kKindEvent : kKindSprite);
    o.SetState(Pick(g, 0, 5) == 0 ? kStateStopped : kStateActive);
    // The parent is stored as a distance from the child: for runner 5 and k 8 it is -3.
    if (k != runner && Pick(g, 0, 1)) o.Set(field::cParent, runner - k);
    o.Set(field::cXnpos, float(Pick(g, -20, 60)));
    o.Set(field::cYnpos, float(Pick(g, -20, 60)));
    o.Set(field::cHitX1, Pick(g, -8, 0));
    o.Set(field::cHitY1, Pick(g, -8, 0));
    o.Set(field::cHitX2, Pick(g, 0, 12));
    o.Set(field::cHitY2, Pick(g, 0, 12));
    o.Set(field::cHitRan, Pick(g, 0, 10));
    o.Set(field::CentOffX, Pick(g, 0, 6));
    o.Set(field::CentOffY, Pick(g, 0, 6));
  }
  w.Alloc();
  for (int k = 0; k < kObjects; ++k) {
    ObjectRecord& r = w.obj(k);
    if (!IsEmitterKind(r.Kind())) continue;
    ParticlePool& pool = *PoolOf(e, k);
    for (size_t s = 0; s < pool.Capacity(); ++s) {
      Particle& p = pool.Particles[s];
      p.life = Pick(g, -3, 5);
      p.x = float(Pick(g, -2000, 7000)) / 100;
      p.y = float(Pick(g, -2000, 7000)) / 100;
      p.vx = float(Pick(g, -300, 300)) / 100;
      p.vy = float(Pick(g, -300, 300)) / 100;
      p.speed = float(Pick(g, 0, 300)) / 100;
      // Any life other than 0 counts as live, negative ones too, so emLive matches the slots
      // filled here.
      r.Set(field::emLive, r.Get(field::emLive) + (p.life != 0));
    }
  }
  return runner;
}

TEST(GroupParticleHitsReference, RandomTablesAgreeWithTheReference) {
  ParticleWorld ours(32, kObjects), ref(32, kObjects);
  int callsThatHit = 0;  // the tables must make the commands do something
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    const int runner = Build(ours, seed);
    Build(ref, seed);
    std::mt19937 g(seed * 7 + 1);
    for (int call = 0; call < 4; ++call) {
      const bool circle = Pick(g, 0, 1);
      // a2 can be one below a1, and both can lie outside objects 0 to 23, so empty and overhanging
      // ranges come up.
      const int a1 = Pick(g, -2, kObjects), a2 = Pick(g, a1 - 1, kObjects + 2);
      const int m = Pick(g, -3, 4), a4 = Pick(g, -1, 6);
      auto run = circle ? CmdGroupParticleHitCircle : CmdGroupParticleHitBox;
      auto runRef =
          circle ? reference::CmdGroupParticleHitCircle : reference::CmdGroupParticleHitBox;
      run(ours.e(), runner, a1, a2, m, a4);
      runRef(ref.e(), runner, a1, a2, m, a4);
      ASSERT_EQ(WorldDifference(ours, ref), "")
          << "seed " << seed << ", call " << call << (circle ? ", op 254" : ", op 253");
      callsThatHit += ours.obj(runner).Get(field::cRetVal) > 0;
    }
  }
  // 2000 seeds with 4 calls each make 8000 calls, so more than a quarter must report a hit.
  EXPECT_GT(callsThatHit, 2000);
}

}  // namespace
