// Emitters whose every word is noise (as a damaged event-data file or a script writing b0-b46
// could leave them) run their update, emissions and the particle commands without reaching
// outside any pool, trail, map or table.
#include "particle_fixture.h"
#include "script/particle_commands.h"
#include "script/variables.h"

namespace {

TEST(HostileEmitter, NoiseInEveryFieldStaysInsideThePools) {
  for (int bits : {16, 32})
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " at " << bits << " bits");
      ParticleWorld w(bits, 6);
      InitVarGetterTable(w.e());
      InitVarSetterTable(w.e());
      Random noise;
      noise.Seed(seed);
      auto word = [&](int range) { return noise.Next() % range - range / 2; };
      for (int k : {1, 2}) {
        ObjectRecord& r =
            w.Emitter(k, 1 + noise.Next() % 32, noise.Next() % 6, 1 + noise.Next() % 20);
        for (uint32_t off = 0x014; off < 0x208; off += 4) r.SetWordAt(off, word(64));
        r.Set(field::emMotionStyle, noise.Next() % 14 - 1);
        r.Set(field::emDrawStyle, noise.Next() % 32 - 1);
        r.Set(field::emTimeScale, 100);
        r.Set(field::emScale, 1.0f);
        r.Set(field::emInterval, 0);
        r.Set(field::emCount, noise.Next() % 8);
      }
      w.obj(3).SetKind(kKindMapLayer);
      MapRecord map;
      map.Width = 3, map.Height = 2, map.CellSize = 8;
      map.Cells.assign(6, 1);
      w.e().scene.MapTable = {map};
      w.obj(4).SetKind(kKindSprite);
      w.obj(4).SetState(kStateActive);
      w.obj(4).Set(field::cHitX2, 40);
      w.obj(4).Set(field::cHitY2, 40);
      w.Alloc();
      // Sizes written after the pools were made must not matter.
      w.obj(1).Set(field::emCapacity, 1 << 30);
      w.obj(1).Set(field::emTrailLength, 1 << 30);
      for (int f = 0; f < 12; ++f) {
        w.e().script.dHalfAB = f & 1;
        UpdateEmitter(w.e(), 1);
        ParticleSystemRoutine(w.e(), 2);
        CmdParticleHitBox(w.e(), 4, 1, word(6), 100, f % 7);
        CmdParticleTrailHitBox(w.e(), 4, 2, word(6), 0, f % 7);
        CmdGroupParticleHitCircle(w.e(), 4, -5, 99, word(6), f % 7);
        CmdParticleHitTest(w.e(), 4, 0, 5, word(6), f % 7);
      }
      for (int k : {1, 2}) {
        int alive = 0;
        for (const Particle& p : PoolOf(w.e(), k)->Particles) alive += p.life != 0;
        EXPECT_LE(alive, int(PoolOf(w.e(), k)->Capacity()));
      }
    }
}

}  // namespace
