// Particles of motion style 3 against a map of 16-pixel cells: where a hit comes from decides
// the push-out, each edge is fixed once, and a particle already inside a solid cell dies.
#include "particle_fixture.h"

namespace {

struct TileCase {
  const char* title;
  std::vector<std::pair<int, int>> solid;  // (column, row)
  float ox, oy;                            // where the particle was
  float vx, vy;                            // its velocity: it moves by that in the step
  // 0 bounces and 1 kills. The table's 9 does neither, so that particle simply moves on into the
  // solid cell.
  int response;
  float x, y, wantVx, wantVy;
  int life;  // afterwards, before the pass ages it
};

// Cells are 16 pixels wide, so column 1 starts at 16 and row 2 at 32. Moving from 14 by 3 gives
// 17, inside the wall; the particle is set back to 14.5, 1.5 short of the edge, and vx turns to
// -3. The diagonal case reaches only y 31, yet that already counts as a floor hit and ends at
// 30.5, with the sideways step to 21 kept. Killed particles keep the moved position and their
// velocity.
const TileCase kCases[] = {
    {"a wall to the right", {{1, 0}, {1, 1}, {1, 2}}, 14, 20, 3, 0, 0, 14.5f, 20, -3, 0, 1},
    {"a floor hit diagonally bounces once",
     {{0, 2}, {1, 2}, {2, 2}, {3, 2}},
     20,
     28,
     1,
     3,
     0,
     21,
     30.5f,
     1,
     -3,
     1},
    {"already inside a solid cell: no side, killed", {{1, 1}}, 20, 20, 1, 0, 0, 21, 20, 1, 0, -1},
    {"response 1 kills", {{1, 0}, {1, 1}, {1, 2}}, 14, 20, 3, 0, 1, 17, 20, 3, 0, -1},
    {"response outside the set changes nothing",
     {{1, 0}, {1, 1}, {1, 2}},
     14,
     20,
     3,
     0,
     9,
     17,
     20,
     3,
     0,
     1},
};

TEST(TileCollision, Responses) {
  for (const TileCase& c : kCases) {
    SCOPED_TRACE(c.title);
    ParticleWorld w(32, 4);
    ObjectRecord& em = w.Emitter(1, 1);
    em.Set(field::emMotionStyle, 3);
    em.Set(field::emMap, 2);
    em.Set(field::emTileLow, 1);
    em.Set(field::emBounce, 100);
    em.Set(field::emResponse, c.response);
    w.Map(2, 4, 4, 16, c.solid);
    w.Alloc();
    SetUpEmitter(w.e(), 1);
    Particle& p = w.P(1, 0);
    p.life = 1, p.x = c.ox, p.y = c.oy, p.vx = c.vx, p.vy = c.vy;
    // The motion routine is called directly, with no emission or pass before it, so the first
    // trail point has to be given the starting position by hand.
    w.Trail(1, 0)[0] = {c.ox, c.oy};
    ParticleMoveCollide(w.e(), 1, 0);
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, c.y);
    EXPECT_FLOAT_EQ(p.vx, c.wantVx);
    EXPECT_FLOAT_EQ(p.vy, c.wantVy);
    EXPECT_EQ(p.life, c.life);
  }
}

// Each case spoils one thing and leaves the rest valid. The map then has to be ignored: the
// particle makes its plain move from 5 to 6 and stays alive.
TEST(TileCollision, BrokenMapsHaveNothingToHit) {
  struct Case {
    const char* title;
    int kind, mapNumber, width, cellSize;
  };
  const Case cases[] = {
      {"not a map layer", kKindSprite, 0, 4, 16},
      {"map number past the table", kKindMapLayer, 5, 4, 16},
      {"negative map number", kKindMapLayer, -1, 4, 16},
      {"no cells", kKindMapLayer, 0, 0, 16},
      {"cells of no size", kKindMapLayer, 0, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ParticleWorld w(32, 4);
    ObjectRecord& em = w.Emitter(1, 1);
    em.Set(field::emMap, 2);
    // With the low bound at 0 the zero-filled cells reach it too, so a map that was read after all
    // would not pass for an empty one.
    em.Set(field::emTileLow, 0);
    w.obj(2).SetKind(c.kind);
    w.obj(2).Set(field::b(0), c.mapNumber);
    MapRecord map;
    map.Width = c.width, map.Height = 4, map.CellSize = c.cellSize;
    map.Cells.assign(size_t(c.width * 4), 0);
    // The table holds a single map, so 0 is the only valid number and both 5 and -1 fall outside.
    w.e().scene.MapTable = {map};
    w.Alloc();
    SetUpEmitter(w.e(), 1);
    Particle& p = w.P(1, 0);
    p.life = 1, p.x = 5, p.y = 5, p.vx = 1;
    ParticleMoveCollide(w.e(), 1, 0);
    EXPECT_FLOAT_EQ(p.x, 6);
    EXPECT_EQ(p.life, 1);
  }
}

TEST(ParticleMotion, TurningToATargetStraightAheadStillTurnsClockwise) {
  ParticleWorld w(32, 4);
  ObjectRecord& em = w.Emitter(1, 1);
  em.Set(field::emSteerTarget, 2);
  em.Set(field::emTurn, 200);
  em.Set(field::emSpeedMin, 100);
  ObjectRecord& t = w.obj(2);
  t.SetKind(kKindSprite);
  t.SetState(kStateActive);
  t.Set(field::cYnpos, -100.0f);  // straight up from the particle
  w.Alloc();
  SetUpEmitter(w.e(), 1);
  Particle& p = w.P(1, 0);
  p.life = 1;
  ParticleTurnToTarget(w.e(), 1, 0);
  // 200 hundredths make a turn of 2. The step follows the turn and carries the particle slightly
  // to the right, which puts the target on its left for the second call.
  EXPECT_FLOAT_EQ(p.angle, 2);
  ParticleTurnToTarget(w.e(), 1, 0);
  EXPECT_FLOAT_EQ(p.angle, 0);  // now left of it: turned back
  // An inactive target: no turn, the particle still moves.
  t.SetState(kStateStopped);
  float y = p.y;
  ParticleTurnToTarget(w.e(), 1, 0);
  EXPECT_FLOAT_EQ(p.angle, 0);
  // emSpeedMin 100 is one pixel a step, and angle 0 points up, towards smaller y.
  EXPECT_FLOAT_EQ(p.y, y - 1);
}

TEST(EmitterUpdate, ParityLimitsMovingNotEmitting) {
  ParticleWorld w;
  ObjectRecord& em = w.Emitter(1, 16);
  em.Set(field::emInterval, 0);
  em.Set(field::emCount, 1);
  em.Set(field::emParity, 1);
  em.Set(field::emMotionStyle, 1);
  em.Set(field::emSpeed, 100);
  w.Alloc();
  std::vector<int> lives, ages;
  for (int f = 0; f < 4; ++f) {
    w.e().script.dHalfAB = f % 2;
    UpdateEmitter(w.e(), 1);
    lives.push_back(em.Get(field::emLive));
    ages.push_back(w.P(1, 0).life);
  }
  EXPECT_EQ(lives, (std::vector<int>{1, 2, 3, 4}));
  // Slot 0 is emitted in frame 0 with life 1 and ages only in frames 1 and 3, where dHalfAB is 1.
  // emLive grows in all four frames.
  EXPECT_EQ(ages, (std::vector<int>{1, 2, 2, 3}));
}

TEST(EmitterUpdate, AMirrorDrawsItsSourceWithItsOwnLook) {
  for (int sourceLive : {1, 0}) {
    SCOPED_TRACE(sourceLive);
    ParticleWorld w(32, 4);
    ObjectRecord& src = w.Emitter(1, 2);
    src.Set(field::emDrawStyle, 0);
    ObjectRecord& mirror = w.Emitter(2, 2);
    mirror.Set(field::emMotionStyle, 11);
    mirror.Set(field::emSource, 1);
    mirror.Set(field::emDrawStyle, 1);
    mirror.Set(field::emHeadBlue, 255);
    w.Alloc();
    Particle& p = w.P(1, 0);
    p.life = sourceLive ? 3 : 0;
    p.x = 6, p.y = 7;
    src.Set(field::emLive, sourceLive);
    UpdateEmitter(w.e(), 2);
    // Only emitter 2 is updated and the source's draw style is 0, so a lit pixel comes from the
    // mirror. Blue is the third byte of the colour given to Raw.
    EXPECT_EQ(w.Pixel(6, 7), sourceLive ? w.Raw(255 << 16) : 0u);
    EXPECT_EQ(p.life, sourceLive ? 3 : 0);  // mirrored particles are not aged
    EXPECT_EQ(mirror.Get(field::emLive), 0);
  }
}

}  // namespace
