// The particle pass against the reference it replaced: seeded random emitters of every motion
// and draw style, pools and trails of random sizes, at 16 and 32 bits, run frame after frame
// through both; every object record, particle, trail point, random draw and pixel must agree.
#include <random>

#include "media/draw/image_objects.h"
#include "particle_fixture.h"
#include "particles/reference/reference_pass.h"
#include "script/command_table.h"
#include "script/variables.h"

namespace {

// The object table has seven records, 0 to 6. Build gives roles to 1 to 5 and leaves 6 blank,
// while 0 is what it writes in fields such as emSprite, emLink and emMap when a scene goes without
// that object.
constexpr int kObjects = 6;
constexpr int kEmitterObject = 1, kChainObject = 2, kTarget = 3, kMap = 4, kScript = 5;

// A world made ready for a case: both run the same scene.
struct World {
  explicit World(int bits) : w(bits, kObjects) {
    Engine& e = w.e();
    InitCommandTable(e);
    InitVarGetterTable(e);
    InitVarSetterTable(e);
    // Both worlds get the reference's motion table, so that the two engines are prepared alike
    // whichever pass Frame later runs in them.
    reference::RefInitMotionTable(e);
    e.draw.WorkImage = moDraw::CreateObject(e, 32, 32, moDraw::kSystemMemory);
    e.draw.WorkImageSide = 32;
  }
  ParticleWorld w;
};

// Both ends are included. Each call advances g, so adding, removing or moving one changes the rest
// of the scene for every seed. Where several calls stand in one argument list the compiler chooses
// their order: a seed number may mean another scene under another compiler, but the two worlds of
// a run still get the same one.
int Pick(std::mt19937& g, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); }

// A random scene: emitter 1 under test, a second emitter for chains and mirrors, a sprite to
// link, steer toward and draw, a map layer and an event script.
void Build(ParticleWorld& w, uint32_t seed) {
  std::mt19937 g(seed);
  Engine& e = w.e();
  // The worlds are reused from seed to seed, so whatever WorldDifference compares has to be reset
  // here: records, random state, pixels and, through Alloc below, the pools. The engine's
  // generator is seeded apart from g, which only lays out the scene.
  e.objects.ObjectTable.assign(size_t(kObjects) + 1, ObjectRecord{});
  e.random.Seed(seed);
  e.script.dHalfAB = 0;
  e.objects.FrameSkipFlag = 0;
  moDraw::SetClip(e, 0, 0, 32, 24);
  w.ClearScreen();

  // Small ranges reach the edges quickly: a capacity of 0 gives an empty pool, a trail of 0 has no
  // points behind the head, and a life of 1 to 12 lets many particles die within the six frames
  // that are run.
  ObjectRecord& r = w.Emitter(kEmitterObject, Pick(g, 0, 40), Pick(g, 0, 6), Pick(g, 1, 12));
  const int motion = Pick(g, 0, 12), draw = Pick(g, 0, 29);
  r.Set(field::emMotionStyle, motion);
  r.Set(field::emDrawStyle, draw);
  r.Set(field::emCount, Pick(g, 0, 6));
  r.Set(field::emInterval, Pick(g, 0, 2));
  r.Set(field::emOriginX, Pick(g, -4, 36));
  r.Set(field::emOriginY, Pick(g, -4, 28));
  r.Set(field::emSpreadX, Pick(g, 0, 20));
  r.Set(field::emSpreadXOffset, Pick(g, 0, 10));
  r.Set(field::emSpreadY, Pick(g, 0, 20));
  r.Set(field::emSpreadYOffset, Pick(g, 0, 10));
  r.Set(field::emDirRange, Pick(g, 0, 256));
  r.Set(field::emSpeed, Pick(g, 0, 400));
  r.Set(field::emSpeedRange, Pick(g, 0, 200));
  r.Set(field::emAccelX, Pick(g, -20, 20));
  r.Set(field::emAccelY, Pick(g, -20, 20));
  r.Set(field::emTurn, Pick(g, -800, 800));
  r.Set(field::emSpeedChange, Pick(g, -50, 50));
  // The first factor is 0 or 1, so about half the scenes have a maximum of 0 and the others one
  // from 0 to 500.
  r.Set(field::emSpeedMax, Pick(g, 0, 1) * Pick(g, 0, 500));
  r.Set(field::emWobbleX, Pick(g, 0, 3000));
  r.Set(field::emWobbleY, Pick(g, 0, 3000));
  r.Set(field::emDriftX, Pick(g, 0, 8));
  r.Set(field::emDriftXOffset, Pick(g, 0, 4));
  r.Set(field::emTimeScale, Pick(g, 50, 150));
  r.Set(field::emSegments, Pick(g, 0, 8));
  r.Set(field::emSegmentStep, Pick(g, 0, 64));
  for (auto f : {field::emHeadRed, field::emHeadGreen, field::emHeadBlue, field::emTailRed,
                 field::emTailGreen, field::emTailBlue})
    r.Set(f, Pick(g, 0, 1) ? Pick(g, 0, 255) : 255 * Pick(g, 0, 1));
  r.Set(field::emBlendHead, Pick(g, 0, 100));
  r.Set(field::emZoomHead, Pick(g, 50, 200));
  r.Set(field::emBlendFade, Pick(g, 0, 1));
  r.Set(field::emZoomFade, Pick(g, 0, 1));
  r.Set(field::emSpriteAngle, Pick(g, 0, 3));
  r.Set(field::emSpin, Pick(g, -300, 300));
  r.Set(field::emSteerX, Pick(g, -50, 50));
  r.Set(field::emSteerY, Pick(g, -50, 50));
  r.Set(field::emSteerTarget, kTarget);
  r.Set(field::emSprite, Pick(g, 0, 3) ? kTarget : 0);
  r.Set(field::emLink, Pick(g, 0, 1) ? kTarget : 0);
  r.Set(field::emFollow, Pick(g, 0, 3));
  r.Set(field::emCull, Pick(g, 0, 1));
  r.Set(field::emCullMargin, Pick(g, 0, 8));
  r.Set(field::emParity, Pick(g, 0, 2));
  r.Set(field::emClip, Pick(g, 0, 1));
  r.Set(field::emClipLeft, Pick(g, 0, 10));
  r.Set(field::emClipTop, Pick(g, 0, 10));
  r.Set(field::emClipRight, Pick(g, 14, 32));
  r.Set(field::emClipBottom, Pick(g, 12, 24));
  r.Set(field::emChainA, Pick(g, 0, 2) ? kChainObject : 0);
  r.Set(field::emChainACount, Pick(g, 0, 3));
  r.Set(field::emChainB, kChainObject);
  r.Set(field::emChainBCount, Pick(g, 0, 2));
  r.Set(field::emChainAFlags, Pick(g, 0, 3));
  r.Set(field::emMap, Pick(g, 0, 2) ? kMap : 0);
  r.Set(field::emTileLow, 1);
  r.Set(field::emBounce, Pick(g, 0, 120));
  r.Set(field::emResponse, Pick(g, 0, 6));
  r.Set(field::emEvent, kScript);
  r.Set(field::emSource, kChainObject);
  // About one scene in six is stopped. Frame still runs it, since it passes over only the states
  // below kStateStopped.
  if (Pick(g, 0, 5) == 0) r.SetState(kStateStopped);

  ObjectRecord& c = w.Emitter(kChainObject, Pick(g, 0, 12), Pick(g, 0, 3), Pick(g, 1, 6));
  c.Set(field::emDrawStyle, Pick(g, 0, 29));
  c.Set(field::emSpeed, Pick(g, 0, 300));
  c.Set(field::emDirRange, 256);
  c.Set(field::emHeadGreen, 255);

  ObjectRecord& s = w.obj(kTarget);
  s.SetKind(kKindSprite);
  s.SetState(kStateActive);
  s.Set(field::cXnpos, float(Pick(g, 0, 32)));
  s.Set(field::cYnpos, float(Pick(g, 0, 24)));
  s.Set(field::dXdwpos, float(Pick(g, -3, 3)));
  s.Set(field::dYdwpos, float(Pick(g, -3, 3)));
  s.Set(field::cHitX2, Pick(g, 1, 6));
  s.Set(field::cHitY2, Pick(g, 1, 6));
  s.Set(field::cAnimSp, Pick(g, 0, 3));

  ObjectRecord& m = w.obj(kMap);
  m.SetKind(kKindMapLayer);
  MapRecord map;
  map.Width = 4, map.Height = 3, map.CellSize = 8;
  for (int k = 0; k < 12; ++k) map.Cells.push_back(uint8_t(Pick(g, 0, 3) == 0));
  e.scene.MapTable = {map};

  ObjectRecord& ev = w.obj(kScript);
  ev.SetKind(kKindEvent);
  ev.SetLine(0, {14, 13, 0, Pick(g, -200, 200), 0});  // cXnpos += a value
  ev.SetLine(1, {219, 0, 0, 0, 0});                   // a shape: lock and unlock inside the pass
  // The pools are made once both emitters have their capacity and trail length, and before the
  // first emission needs them.
  w.Alloc();
  // A pool already in use: the emitter's own emissions fill it.
  r.Set(field::emCount, r.Get(field::emCount) + Pick(g, 0, 20));
  // Both worlds are prefilled by the same EmitParticles, with a count raised to at most 6 + 20 =
  // 26 for this one call, so any difference found later comes from the frames. The count then goes
  // back to 0 to 6.
  EmitParticles(e, kEmitterObject);
  r.Set(field::emCount, Pick(g, 0, 6));
  // About one scene in seven is paused, which makes Frame call the particle routine instead of the
  // full update. The kind changes only after the prefill, which runs on an ordinary emitter.
  if (Pick(g, 0, 6) == 0) r.SetKind(kKindPausedEmitter);
}

// Runs one frame with either pass under the same flags: dHalfAB is 1 on odd frames and the skip
// flag is set on frame 3 alone. The chain object goes before the emitter under test, and this
// order must be the same for both passes because they draw from one random sequence per world.
void Frame(ParticleWorld& w, bool ours, int f) {
  Engine& e = w.e();
  e.script.dHalfAB = f % 2;
  e.objects.FrameSkipFlag = f == 3;
  for (int k : {kChainObject, kEmitterObject}) {
    const ObjectRecord& r = w.obj(k);
    bool paused = r.Kind() == kKindPausedEmitter;
    if (r.State() < kStateStopped) continue;
    if (ours)
      paused ? ParticleSystemRoutine(e, k) : UpdateEmitter(e, k);
    else
      paused ? reference::RefParticleSystemRoutine(e, k) : reference::RefUpdateEmitter(e, k);
  }
}

TEST(ParticlePassReference, RandomEmittersAgreeWithTheReference) {
  for (int bits : {16, 32}) {
    World ours(bits), ref(bits);
    // Two depths, 1500 seeds and 6 frames make 18000 comparisons. ASSERT_EQ ends the test at the
    // first difference, as later frames would only carry it on; the message names the seed, depth
    // and frame needed to repeat it.
    for (uint32_t seed = 1; seed <= 1500; ++seed) {
      Build(ours.w, seed);
      Build(ref.w, seed);
      for (int f = 0; f < 6; ++f) {
        Frame(ours.w, true, f);
        Frame(ref.w, false, f);
        std::string d = WorldDifference(ours.w, ref.w);
        ASSERT_EQ(d, "") << "seed " << seed << " at " << bits << " bits, frame " << f
                         << ", motion style " << ours.w.obj(1).Get(field::emMotionStyle)
                         << ", draw style " << ours.w.obj(1).Get(field::emDrawStyle);
      }
    }
  }
}

}  // namespace
