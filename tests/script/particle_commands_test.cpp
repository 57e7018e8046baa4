// The particle commands driven directly: emitter 1, the running sprite 2 with the box
// (0, 0)-(10, 10) at the origin, a second emitter 3 for chains and a sprite 4 of the runner's
// group.
#include "script/particle_commands.h"

#include "particles/particle_fixture.h"
#include "script/variables.h"

namespace {

constexpr int kEmitter = 1, kRunner = 2, kChain = 3, kChild = 4;
constexpr int kB0 = 100;  // slot of b0

struct Scene {
  Scene() : w(32, 6) {
    InitVarGetterTable(e());
    InitVarSetterTable(e());
    w.Emitter(kEmitter, 4, 2);
    w.Emitter(kChain, 8);
    ObjectRecord& r = w.obj(kRunner);
    r.SetKind(kKindSprite);
    r.SetState(kStateActive);
    r.Set(field::cHitX2, 10);
    r.Set(field::cHitY2, 10);
    r.Set(field::cHitRan, 5);
    r.Set(field::CentOffX, 5);
    r.Set(field::CentOffY, 5);
    r.Set(field::cRetVal, 77);
    w.Alloc();
  }
  Engine& e() { return w.e(); }
  ObjectRecord& em() { return w.obj(kEmitter); }
  // Particle `slot` alive at (x, y) moving (vx, vy) with heading `angle`, its trail at (tx, ty).
  Particle& Put(int slot, float x, float y, float tx, float ty, float vx = 0, float vy = 0,
                float angle = 0) {
    Particle& p = w.P(kEmitter, slot);
    p = Particle{};
    p.life = 3, p.x = x, p.y = y, p.vx = vx, p.vy = vy, p.angle = angle, p.speed = 2;
    TrailPoint* t = w.Trail(kEmitter, slot);
    for (int j = 0; j <= 2; ++j) t[j] = {tx, ty};
    return p;
  }
  int RetVal() { return w.obj(kRunner).Get(field::cRetVal); }

  ParticleWorld w;
};

class ParticleCommands : public ::testing::Test, public Scene {};

TEST_F(ParticleCommands, BoxExtentsAreInclusive) {
  struct Case {
    const char* title;
    float x;
    int m;
    int hits;
  };
  const Case cases[] = {
      {"2 pixels right with m 2", 12, 2, 1},
      {"3 pixels right with m 2", 13, 2, 0},
      {"m -1 covered wholly", 5, -1, 1},
      {"m -1 only half covered", 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Put(0, c.x, 5, c.x, 5);
    CmdParticleHitBox(e(), kRunner, kEmitter, c.m, 100, 9);
    EXPECT_EQ(RetVal(), c.hits);
  }
}

TEST_F(ParticleCommands, BoxBounceFromAbove) {
  Particle& p = Put(0, 5, 1, 5, -10, 0, 2, 128);
  CmdParticleHitBox(e(), kRunner, kEmitter, 2, 100, 0);
  EXPECT_EQ(RetVal(), 1);
  EXPECT_FLOAT_EQ(p.vy, -2);
  EXPECT_EQ(p.angle, 0.0f);  // trunc(1.5 S - 128) masked
  // A negative restitution leaves it alone but still counts.
  Particle before = Put(0, 5, 1, 5, -10, 0, 2, 128);
  CmdParticleHitBox(e(), kRunner, kEmitter, 2, -1, 0);
  EXPECT_EQ(RetVal(), 1);
  EXPECT_EQ(w.P(kEmitter, 0), before);
}

TEST_F(ParticleCommands, CircleBouncePutsTheParticleOnTheContactCircle) {
  Particle& p = Put(0, 8, 5, 9, 5, -1, 0, 192);
  CmdParticleHitCircle(e(), kRunner, kEmitter, 2, 100, 0);
  EXPECT_EQ(RetVal(), 1);
  double dx = p.x - 5.0, dy = p.y - 5.0;
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 7.0, 1e-4);
}

TEST_F(ParticleCommands, ResponsesAndChains) {
  struct Case {
    const char* title;
    int op;  // 188 or 243
    int response;
    int chainA, chainB;
    int life;         // the particle's life afterwards
    int chainSpawns;  // particles the chain emitter got
  };
  const Case cases[] = {
      {"kill when chain A names no emitter", 188, 2, kRunner, 0, -3, 0},
      {"chain A then kill", 188, 2, kChain, 0, -3, 1},
      {"no-bounce set: chain B leaves it alive", 243, 3, 0, kChain, 3, 1},
      {"no-bounce set: 0 does nothing", 243, 0, 0, kChain, 3, 0},
      {"chains A and B, then kill", 243, 5, kChain, kChain, -3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Scene t;
    t.em().Set(field::emChainA, c.chainA);
    t.em().Set(field::emChainB, c.chainB);
    t.em().Set(field::emChainACount, 1);
    t.em().Set(field::emChainBCount, 1);
    t.Put(0, 5, 5, 5, 5);
    if (c.op == 188)
      CmdParticleHitBox(t.e(), kRunner, kEmitter, 1, 100, c.response);
    else
      CmdParticleHitBoxRange(t.e(), kRunner, kEmitter, kEmitter, 1, c.response);
    EXPECT_EQ(t.RetVal(), 1);
    EXPECT_EQ(t.w.P(kEmitter, 0).life, c.life);
    EXPECT_EQ(t.w.obj(kChain).Get(field::emLive), c.chainSpawns);
  }
}

// A chain of 0 or below fires nothing, though object 0 is an emitter; the hit still counts
// and its response still kills.
TEST_F(ParticleCommands, AChainOfZeroOrBelowFiresNothing) {
  struct Case {
    const char* title;
    int op;  // 188 or 243
    int response;
    int chain;  // both chains
  };
  const Case cases[] = {
      {"box hit, chain A 0", 188, 2, 0},         {"box hit, chain A -1", 188, 2, -1},
      {"box hit, chains A and B 0", 188, 5, 0},  {"no-bounce set, chain B 0", 243, 3, 0},
      {"no-bounce set, chain B -7", 243, 4, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ParticleWorld z(32, 6);
    InitVarGetterTable(z.e());
    InitVarSetterTable(z.e());
    ObjectRecord& zero = z.Emitter(0, 8);
    ObjectRecord& em = z.Emitter(kEmitter, 4, 2);
    ObjectRecord& r = z.obj(kRunner);
    r.SetKind(kKindSprite);
    r.SetState(kStateActive);
    r.Set(field::cHitX2, 10);
    r.Set(field::cHitY2, 10);
    z.Alloc();
    em.Set(field::emChainA, c.chain);
    em.Set(field::emChainB, c.chain);
    em.Set(field::emChainACount, 2);
    em.Set(field::emChainBCount, 2);
    Particle& p = z.P(kEmitter, 0);
    p.life = 3, p.x = 5, p.y = 5;
    if (c.op == 188)
      CmdParticleHitBox(z.e(), kRunner, kEmitter, 1, 100, c.response);
    else
      CmdParticleHitBoxRange(z.e(), kRunner, kEmitter, kEmitter, 1, c.response);
    EXPECT_EQ(r.Get(field::cRetVal), 1);
    EXPECT_EQ(zero.Get(field::emLive), 0);
    EXPECT_EQ(p.life, c.response == 3 ? 3 : -3);
  }
}

TEST_F(ParticleCommands, TrailTestOfOp203) {
  // a3 = 0: no trail point is tested and a bounce has restitution 0.
  Particle& p = Put(0, 5, 1, 5, -10, 0, 2, 128);
  CmdParticleTrailHitBox(e(), kRunner, kEmitter, 1, 0, 0);
  EXPECT_EQ(RetVal(), 1);
  EXPECT_EQ(p.vy, 0.0f);
  EXPECT_EQ(p.speed, 0.0f);
  // Response 2: a trail through the box kills at once although the head is outside.
  Particle& q = Put(1, 40, 5, 5, 5);
  w.obj(kRunner).Set(field::b(0), 100);
  w.obj(kRunner).Set(field::b(1), -1);  // test every trail point
  CmdParticleTrailHitBox(e(), kRunner, kEmitter, 1, kB0, 2);
  EXPECT_EQ(q.life, -1);
  EXPECT_GE(RetVal(), 2);
}

TEST_F(ParticleCommands, GroupContactsFireOncePerMemberAndCountOnce) {
  ObjectRecord& child = w.obj(kChild);
  child.SetKind(kKindSprite);
  child.SetState(kStateActive);
  child.Set(field::cParent, kRunner - kChild);
  child.Set(field::cHitX2, 10);
  child.Set(field::cHitY2, 10);
  em().Set(field::emChainA, kChain);
  em().Set(field::emChainACount, 1);
  Put(0, 5, 5, 5, 5);
  CmdGroupParticleHitBox(e(), kRunner, kEmitter, kEmitter, 1, 2);
  EXPECT_EQ(RetVal(), 1);
  EXPECT_EQ(w.obj(kChain).Get(field::emLive), 2);
}

TEST_F(ParticleCommands, EmissionsCountWhatCameOut) {
  for (int k = 0; k < 1; ++k) Put(k, 0, 0, 0, 0);
  em().Set(field::emLive, 1);
  w.obj(kRunner).Set(field::b(0), 30);
  w.obj(kRunner).Set(field::b(1), 40);
  CmdEmitParticlesAt(e(), kRunner, kEmitter, 5, kB0, kB0 + 1);
  EXPECT_EQ(RetVal(), 3);  // three free slots
  EXPECT_EQ(em().Get(field::emOriginX), 30);
  EXPECT_EQ(em().Get(field::emOriginY), 40);

  // Op 190 with a2 = 0 takes the count from slot a4 + 6.
  Scene t;
  ObjectRecord& r = t.w.obj(kRunner);
  for (int k = 0; k < 7; ++k) r.Set(field::b(uint32_t(10 + k)), k == 6 ? 2 : 10 * (k + 1));
  CmdEmitBurst(t.e(), kRunner, kEmitter, 0, 0, kB0 + 10);
  EXPECT_EQ(t.RetVal(), 2);
  EXPECT_EQ(t.em().Get(field::emSpeed), 20);
  EXPECT_EQ(t.em().Get(field::emRadius), 50);

  // An object that is no emitter: nothing, cRetVal kept.
  t.w.obj(kRunner).Set(field::cRetVal, 77);
  CmdEmitParticlesAt(t.e(), kRunner, kRunner, 5, 0, 0);
  CmdParticleHitBox(t.e(), kRunner, 999, 1, 100, 1);
  EXPECT_EQ(t.RetVal(), 77);
  CmdSetEmitterParam47(t.e(), kRunner, kEmitter, 0, 4, 0);
  CmdSetEmitterParam110(t.e(), kRunner, kEmitter, 0, 2, 0);
  EXPECT_EQ(t.em().Get(field::emSteerTarget), 4);
  EXPECT_EQ(t.em().Get(field::emAimTarget), 2);
}

}  // namespace
