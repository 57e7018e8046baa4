#include "particle_fixture.h"

namespace {

TEST(Emission, AFullPoolSpawnsOnlyIntoFreeSlots) {
  ParticleWorld w;
  ObjectRecord& em = w.Emitter(1, 10);
  w.Alloc();
  for (int k = 0; k < 6; ++k) w.P(1, k).life = 5;
  em.Set(field::emLive, 6);
  em.Set(field::emCount, 6);
  EmitParticles(w.e(), 1);
  EXPECT_EQ(em.Get(field::emLive), 10);
  for (int k = 6; k < 10; ++k) EXPECT_EQ(w.P(1, k).life, 1) << k;
}

struct FanCase {
  const char* title;
  int fan, centre, preStep;
  std::vector<int> headings;
  int after;
};

TEST(Emission, HeadingFans) {
  const FanCase cases[] = {
      {"centred fan", 1, 1, 0, {80, 90, 100, 110, 120}, 100},
      {"centred fan stepped first", 1, 1, 1, {90, 100, 110, 120, 130}, 100},
      {"no fan: one heading, then a turn", 0, 0, 0, {100, 100, 100, 100, 100}, 110},
  };
  for (const FanCase& c : cases) {
    SCOPED_TRACE(c.title);
    ParticleWorld w;
    ObjectRecord& em = w.Emitter(1, 8);
    w.Alloc();
    em.Set(field::emDirection, 100);
    em.Set(field::emDirStep, 10);
    em.Set(field::emDirFan, c.fan);
    em.Set(field::emDirCentre, c.centre);
    em.Set(field::emDirPreStep, c.preStep);
    em.Set(field::emCount, 5);
    EmitParticles(w.e(), 1);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(w.P(1, k).angle, float(c.headings[size_t(k)])) << k;
    EXPECT_EQ(em.Get(field::emDirection), c.after);
  }
}

TEST(Emission, SpeedStepsWithinOneEmissionAndComesBack) {
  ParticleWorld w;
  ObjectRecord& em = w.Emitter(1, 8);
  w.Alloc();
  em.Set(field::emSpeed, 100);
  em.Set(field::emSpeedStep, 50);
  em.Set(field::emCount, 3);
  EmitParticles(w.e(), 1);
  EXPECT_FLOAT_EQ(w.P(1, 0).speed, 1.0f);
  EXPECT_FLOAT_EQ(w.P(1, 1).speed, 1.5f);
  EXPECT_FLOAT_EQ(w.P(1, 2).speed, 2.0f);
  EXPECT_EQ(em.Get(field::emSpeed), 100);
}

TEST(Emission, InwardHeadingsPointAtTheOriginOnACircle) {
  ParticleWorld w;
  ObjectRecord& em = w.Emitter(1, 8);
  w.Alloc();
  em.Set(field::emOriginX, 50);
  em.Set(field::emOriginY, 50);
  em.Set(field::emCircle, 1);
  em.Set(field::emRadius, 10);
  em.Set(field::emCircleAngle, 64);  // right of the origin
  em.Set(field::emInward, 1);
  em.Set(field::emSpeed, 100);
  em.Set(field::emCount, 1);
  EmitParticles(w.e(), 1);
  const Particle& p = w.P(1, 0);
  EXPECT_NEAR(p.x, 60, 1e-4);
  EXPECT_NEAR(p.y, 50, 1e-4);
  EXPECT_EQ(p.angle, 192.0f);  // pointing left, toward the origin
  EXPECT_LT(p.vx, 0);
}

TEST(Emission, ChainsWriteTheChainedEmitterAndBadChainsAreSkipped) {
  ParticleWorld w(32, 5);
  ObjectRecord& a = w.Emitter(1, 4);
  ObjectRecord& b = w.Emitter(2, 4);
  w.obj(3).SetKind(kKindSprite);
  w.Alloc();
  a.Set(field::emOriginX, 7);
  a.Set(field::emOriginY, 9);
  a.Set(field::emSpeed, 250);
  a.Set(field::emDirection, 32);
  a.Set(field::emSpawnChain, 2);
  a.Set(field::emSpawnChainCount, 2);
  a.Set(field::emSpawnChainFlags, kChainHeading | kChainSpeed);
  a.Set(field::emCount, 1);
  EmitParticles(w.e(), 1);
  EXPECT_EQ(b.Get(field::emOriginX), 7);
  EXPECT_EQ(b.Get(field::emOriginY), 9);
  EXPECT_EQ(b.Get(field::emCount), 2);
  EXPECT_EQ(b.Get(field::emDirection) & 255, 32);
  EXPECT_EQ(b.Get(field::emSpeed), 250);
  EXPECT_EQ(b.Get(field::emLive), 2);
  // A chain naming a sprite, a number past the table or the emitter itself stays bounded.
  for (int chain : {3, 99, 1}) {
    a.Set(field::emSpawnChain, chain);
    EmitParticles(w.e(), 1);
  }
  EXPECT_LE(a.Get(field::emLive), 4);
  int alive = 0;
  for (int k = 0; k < 4; ++k) alive += w.P(1, k).life != 0;
  EXPECT_EQ(alive, a.Get(field::emLive));
}

TEST(Emission, DamagedRecordsNeverReachPastThePool) {
  struct Case {
    const char* title;
    int capacity, trail, life, cursor;
  };
  const Case cases[] = {
      {"negative capacity", -5, 0, 10, 0}, {"negative trail", 4, -3, 10, 0},
      {"zero life", 4, 0, 0, 0},           {"cursor far past the pool", 4, 2, 10, 1000},
      {"negative cursor", 4, 2, 10, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ParticleWorld w;
    ObjectRecord& em = w.Emitter(1, c.capacity, c.trail, c.life);
    w.Alloc();
    em.Set(field::emReady, 1);
    em.Set(field::emCursor, c.cursor);
    em.Set(field::emCount, 3);
    em.Set(field::emDrawStyle, 3);
    em.Set(field::emMotionStyle, 1);
    // Grow the record's sizes after the pool was made: the pool's sizes still hold.
    em.Set(field::emCapacity, 1 << 20);
    em.Set(field::emTrailLength, 1 << 20);
    for (int f = 0; f < 5; ++f) UpdateEmitter(w.e(), 1);
    EmitParticles(w.e(), 1);
  }
}

}  // namespace

// A chain of 0 or below is no chain, whichever way it would fire: object 0 stays quiet
// although it is an emitter, and so does every other emitter.
TEST(Emission, AChainOfZeroOrBelowFiresNothing) {
  struct Case {
    const char* title;
    int spawnChain, deathChain;
    int response;  // -1: no map to hit; else the tile response with both chains at `chain`
    int chain;
  };
  const Case cases[] = {
      {"spawn chain 0", 0, -1, -1, 0},
      {"spawn chain -1", -1, -1, -1, 0},
      {"death chain A 0", -1, 0, -1, 0},
      {"death chain A -5", -1, -5, -1, 0},
      {"tile response 2 with chain A 0", -1, -1, 2, 0},
      {"tile response 3 with chain B 0", -1, -1, 3, 0},
      {"tile response 4 with chain B -1", -1, -1, 4, -1},
      {"tile response 5 with chains A and B 0", -1, -1, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ParticleWorld w(32, 4);
    ObjectRecord& zero = w.Emitter(0, 8);
    zero.Set(field::emCount, 5);
    ObjectRecord& other = w.Emitter(3, 8);
    ObjectRecord& em = w.Emitter(1, 1, 0, 1);
    em.Set(field::emSpawnChain, c.spawnChain);
    em.Set(field::emChainA, c.response >= 0 ? c.chain : c.deathChain);
    em.Set(field::emChainB, c.response >= 0 ? c.chain : -1);
    em.Set(field::emChainACount, 1);
    em.Set(field::emChainBCount, 1);
    em.Set(field::emSpawnChainCount, 1);
    em.Set(field::emCount, 1);
    if (c.response >= 0) {
      em.Set(field::emMotionStyle, 3);
      em.Set(field::emMap, 2);
      em.Set(field::emTileLow, 1);
      em.Set(field::emResponse, c.response);
      w.Map(2, 4, 4, 16, {{1, 0}, {1, 1}, {1, 2}, {1, 3}});
      em.Set(field::emOriginX, 14);
      em.Set(field::emOriginY, 20);
      em.Set(field::emSpeed, 300);
      em.Set(field::emDirection, 64);  // right, into the solid column
    }
    w.Alloc();
    EmitParticles(w.e(), 1);
    UpdateEmitter(w.e(), 1);  // moves it (into the wall) and, at life 1, ends it
    EXPECT_EQ(zero.Get(field::emLive), 0);
    EXPECT_EQ(other.Get(field::emLive), 0);
    if (c.response >= 0) {
      // The particle did hit: a killing response freed it at once, a bounce left it to die
      // of age, although no chain fired.
      EXPECT_EQ(w.P(1, 0).life, c.response == 3 ? -1 : 0);
    }
  }
}

// A dying particle hands its speed to chain A as trunc(|v| x 100), the magnitude kept in
// double precision: these velocities lie just below a whole hundredth, where a magnitude
// rounded to single precision first crosses it.
TEST(Emission, TheDeathChainTakesTheSpeedOfTheVelocityInHundredths) {
  struct Case {
    float vx, vy;
    int speed;
  };
  for (Case c : {Case{0.07f, 0.24f, 24}, Case{0.15f, 1.12f, 113}, Case{0.24f, 0.7f, 73},
                 Case{3.0f, -4.0f, 500}}) {
    SCOPED_TRACE(testing::Message() << c.vx << ", " << c.vy);
    ParticleWorld w(32, 4);
    ObjectRecord& em = w.Emitter(1, 1, 0, 1);
    ObjectRecord& chained = w.Emitter(2, 4);
    em.Set(field::emCount, 1);
    em.Set(field::emChainA, 2);
    em.Set(field::emChainACount, 1);
    em.Set(field::emChainAFlags, int32_t(kChainSpeed));
    w.Alloc();
    EmitParticles(w.e(), 1);
    w.P(1, 0).vx = c.vx;
    w.P(1, 0).vy = c.vy;
    UpdateEmitter(w.e(), 1);  // style 0 keeps the velocity; at life 1 the particle dies
    EXPECT_LT(w.P(1, 0).life, 1);
    EXPECT_EQ(chained.Get(field::emSpeed), c.speed);
    EXPECT_EQ(chained.Get(field::emLive), 1);
  }
}
