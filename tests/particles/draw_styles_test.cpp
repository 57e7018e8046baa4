// The pixel figures of the draw styles at 16 and 32 bits, drawn straight through the table on
// a locked back buffer: a particle at (12, 10) whose trail points j lie at (10 - 2 j, 10).
#include <array>

#include "objects/draw_table.h"
#include "particle_fixture.h"
#include "script/command_table.h"
#include "script/variables.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

struct StyleCase {
  const char* title;
  int style;
  int trail;
  int life;
  int half;  // dHalfAB
  float x;   // the particle's x (y is 10)
  Points lit;
};

Points Row(int from, int to, int y = 10) {
  Points p;
  for (int x = from; x <= to; ++x) p.push_back({x, y});
  return p;
}

const StyleCase kCases[] = {
    {"dot", 1, 0, 1, 0, 12, {{12, 10}}},
    {"dot while dying draws nothing", 1, 0, -1, 0, 12, {}},
    {"trail lines of a new particle: segment 1 and the head line", 3, 5, 1, 0, 12, Row(8, 12)},
    {"head lines with a trail of 1: the head line only", 5, 1, 3, 0, 12, Row(10, 12)},
    {"head lines with a trail of 1 while dying: nothing", 5, 1, -1, 0, 12, {}},
    {"cross on a half frame", 9, 0, 2, 1, 12, {{11, 10}, {12, 9}, {12, 10}, {12, 11}, {13, 10}}},
    {"cross on the other frames: one pixel", 9, 0, 2, 0, 12, {{12, 10}}},
    {"block", 15, 0, 2, 0, 12, {{12, 10}, {12, 11}, {13, 10}, {13, 11}}},
    {"added dot", 20, 0, 2, 0, 12, {{12, 10}}},
    {"smear at the clip's left edge draws nothing", 21, 0, 2, 0, 0, {}},
    {"smear right of it takes the left neighbour plus the colour", 21, 0, 2, 0, 5, {{5, 10}}},
    {"added cross on every frame",
     24,
     0,
     2,
     0,
     12,
     {{11, 10}, {12, 9}, {12, 10}, {12, 11}, {13, 10}}},
    {"shrinking dots on the first dying frame: all points",
     2,
     3,
     -4,
     0,
     12,
     {{4, 10}, {6, 10}, {8, 10}, {10, 10}}},
    {"shrinking dots on the last dying frame: the oldest", 2, 3, -1, 0, 12, {{4, 10}}},
};

Points Lit(ParticleWorld& w) {
  Points p;
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 24; ++y)
      if (w.Pixel(x, y) != 0) p.push_back({x, y});
  return p;
}

TEST(ParticleDrawStyles, Figures) {
  for (int bits : {16, 32})
    for (const StyleCase& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.title << " at " << bits << " bits");
      ParticleWorld w(bits);
      ASSERT_TRUE(w.started());
      ObjectRecord& em = w.Emitter(1, 1, c.trail, 10);
      em.Set(field::emHeadRed, 200);
      em.Set(field::emTailGreen, 200);
      w.Alloc();
      SetUpEmitter(w.e(), 1);
      w.e().script.dHalfAB = c.half;
      Particle& p = w.P(1, 0);
      p.life = c.life;
      p.x = c.x;
      p.y = 10;
      TrailPoint* t = w.Trail(1, 0);
      for (int j = 0; j <= c.trail; ++j) t[j] = {float(10 - 2 * j), 10};
      ASSERT_EQ(bits == 32 ? moDraw::LockBackBuffer32(w.e()) : moDraw::LockBackBuffer16(w.e()), 1);
      w.e().particles.ParticleDrawTable[size_t(c.style)](MakeParticleDrawer(w.e(), 1, 1), 0);
      moDraw::UnlockBackBuffer(w.e());
      EXPECT_EQ(Lit(w), c.lit);
    }
}

TEST(ParticleDrawStyles, TrailLinesStartAtTheTailColourAndEndAtTheHead) {
  ParticleWorld w(32);
  ObjectRecord& em = w.Emitter(1, 1, 5, 10);
  em.Set(field::emHeadRed, 200);
  em.Set(field::emTailGreen, 200);
  w.Alloc();
  SetUpEmitter(w.e(), 1);
  Particle& p = w.P(1, 0);
  p.life = 1, p.x = 12, p.y = 10;
  TrailPoint* t = w.Trail(1, 0);
  for (int j = 0; j <= 5; ++j) t[j] = {float(10 - 2 * j), 10};
  moDraw::LockBackBuffer32(w.e());
  w.e().particles.ParticleDrawTable[3](MakeParticleDrawer(w.e(), 1, 1), 0);
  moDraw::UnlockBackBuffer(w.e());
  EXPECT_EQ(w.Pixel(8, 10), w.Raw(200 << 8));  // segment 1: the tail colour
  EXPECT_EQ(w.Pixel(12, 10), w.Raw(200));      // the head line: the head colour
}

TEST(ParticleDrawStyles, TwinkleTakesTailOrHeadByTheDraw) {
  ParticleWorld w(32);
  ObjectRecord& em = w.Emitter(1, 1, 0, 10);
  em.Set(field::emHeadRed, 200);
  em.Set(field::emTailGreen, 200);
  w.Alloc();
  SetUpEmitter(w.e(), 1);
  Particle& p = w.P(1, 0);
  p.life = 1, p.x = 3, p.y = 3;
  for (int k = 0; k < 20; ++k) {
    Random probe = w.e().random;
    bool tail = probe.Next() < 0x4000;
    moDraw::LockBackBuffer32(w.e());
    w.e().particles.ParticleDrawTable[6](MakeParticleDrawer(w.e(), 1, 1), 0);
    moDraw::UnlockBackBuffer(w.e());
    EXPECT_EQ(w.Pixel(3, 3), w.Raw(tail ? 200 << 8 : 200)) << k;
  }
}

// Style 18 spreads the six frames of animation 0 over a life of 59.
TEST(ParticleDrawStyles, SpriteFramesSpreadOverTheLife) {
  ParticleWorld w(32, 5);
  InitDrawTable(w.e());
  ObjectRecord& em = w.Emitter(1, 1, 0, 59);
  em.Set(field::emDrawStyle, 18);
  em.Set(field::emSprite, 2);
  ObjectRecord& s = w.obj(2);
  s.SetKind(kKindSprite);
  s.Set(field::SheetAnim, 3);
  s.Set(field::SheetColumns, 3);
  s.Set(field::CellWidth, 8);
  s.Set(field::CellHeight, 8);
  w.obj(3).SetWordAt(field::kAnimBound0 + 4, 5);
  w.Alloc();
  SetUpEmitter(w.e(), 1);
  Particle& p = w.P(1, 0);
  struct Step {
    int life, frame;
  };
  for (Step st : {Step{1, 0}, Step{9, 0}, Step{10, 1}, Step{19, 1}, Step{50, 5}, Step{59, 5}}) {
    p.life = st.life;
    w.e().particles.ParticleDrawTable[18](MakeParticleDrawer(w.e(), 1, 1), 0);
    EXPECT_EQ(s.Get(field::cNowFrm), st.frame) << st.life;
    EXPECT_EQ(s.Get(field::dDrawX1), (st.frame % 3) * 8) << st.life;
    EXPECT_EQ(s.Get(field::dDrawY1), (st.frame / 3) * 8) << st.life;
  }
}

// A sprite particle shows the sheet cell its frame has when the sprite animates: the column
// is the frame mod the columns and the row the frame divided by them, both as integer
// division (negative columns count the other way), the corners wrap as 32-bit words, and a
// sheet without columns keeps the rectangle it has.
TEST(ParticleDrawStyles, SpriteParticlesTakeTheCellTheAnimationGives) {
  struct Case {
    const char* title;
    int columns, cellWidth;
    std::array<int32_t, 4> rect;  // dDrawX1, dDrawY1, dDrawX2, dDrawY2
  };
  const Case cases[] = {
      {"three columns", 3, 8, {8, 13, 16, 21}},
      {"minus three columns", -3, 8, {8, -3, 16, 5}},
      {"no columns", 0, 8, {1, 2, 3, 4}},
      {"a cell as wide as the 32-bit range", 3, INT32_MAX, {INT32_MAX, 13, -2, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ParticleWorld w(32, 5);
    InitDrawTable(w.e());
    ObjectRecord& em = w.Emitter(1, 1, 0, 59);
    em.Set(field::emDrawStyle, 16);
    em.Set(field::emSprite, 2);
    ObjectRecord& s = w.obj(2);
    s.SetKind(kKindSprite);
    s.Set(field::SheetAnim, 3);
    s.Set(field::SheetColumns, c.columns);
    s.Set(field::CellWidth, c.cellWidth);
    s.Set(field::CellHeight, 8);
    s.Set(field::cAnimY, 5);
    s.Set(field::dDrawX1, 1);
    s.Set(field::dDrawY1, 2);
    s.Set(field::dDrawX2, 3);
    s.Set(field::dDrawY2, 4);
    w.obj(3).SetWordAt(field::kAnimBound0 + 4, 5);  // six frames
    w.Alloc();
    SetUpEmitter(w.e(), 1);
    w.P(1, 0).life = 4;  // frame 4 at one frame a step
    w.e().particles.ParticleDrawTable[16](MakeParticleDrawer(w.e(), 1, 1), 0);
    EXPECT_EQ((std::array<int32_t, 4>{s.Get(field::dDrawX1), s.Get(field::dDrawY1),
                                      s.Get(field::dDrawX2), s.Get(field::dDrawY2)}),
              c.rect);
  }
}

// The pass order: the trail shifts before the move, so point 0 holds where the particle was.
TEST(ParticlePass, TrailShiftMotionDrawAgeInThatOrder) {
  ParticleWorld w(32);
  ObjectRecord& em = w.Emitter(1, 1, 2, 10);
  em.Set(field::emMotionStyle, 1);
  em.Set(field::emDrawStyle, 2);
  em.Set(field::emHeadRed, 255);
  em.Set(field::emTailRed, 255);
  w.Alloc();
  SetUpEmitter(w.e(), 1);
  Particle& p = w.P(1, 0);
  p.life = 1, p.x = 4, p.y = 4, p.vx = 3;
  for (int j = 0; j <= 2; ++j) w.Trail(1, 0)[j] = {4, 4};
  em.Set(field::emLive, 1);
  UpdateEmitter(w.e(), 1);
  EXPECT_EQ(p.life, 2);
  EXPECT_FLOAT_EQ(p.x, 7);
  EXPECT_FLOAT_EQ(w.Trail(1, 0)[0].x, 4);
  EXPECT_EQ(Lit(w), (Points{{4, 4}, {7, 4}}));
}

TEST(ParticleMotion, AScriptMovesEachParticleButNeverItsLifeOrTrail) {
  ParticleWorld w(32, 4);
  InitCommandTable(w.e());
  InitVarGetterTable(w.e());
  InitVarSetterTable(w.e());
  ObjectRecord& em = w.Emitter(1, 2, 1, 10);
  em.Set(field::emMotionStyle, 12);
  em.Set(field::emEvent, 2);
  w.obj(2).SetKind(kKindEvent);
  w.obj(2).SetLine(0, {14, 13, 0, 100, 0});  // cXnpos += 1
  w.Alloc();
  SetUpEmitter(w.e(), 1);
  Particle& p = w.P(1, 0);
  p.life = 1, p.x = 4, p.y = 4, p.angle = 10.75f;
  for (int j = 0; j <= 1; ++j) w.Trail(1, 0)[j] = {4, 4};
  em.Set(field::emLive, 1);
  UpdateEmitter(w.e(), 1);
  EXPECT_FLOAT_EQ(p.x, 5);
  EXPECT_EQ(p.angle, 10.0f);  // taken back as a whole step
  EXPECT_EQ(p.life, 2);       // aged by the pass only
  EXPECT_FLOAT_EQ(w.Trail(1, 0)[0].x, 4);
}

}  // namespace

// A particle script that draws a shape takes the lock the emitter already holds: the shape's
// unlock must not end the emitter's, or every particle after it draws nothing.
TEST(ParticleMotion, AScriptThatDrawsAShapeLeavesTheParticlesDrawn) {
  struct Case {
    const char* title;
    int32_t opcode;
  };
  const Case cases[] = {{"line", 219}, {"box", 220}, {"ellipse", 222}, {"added line", 241}};
  for (int bits : {16, 32}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.title << " at " << bits << " bits");
      ParticleWorld w(bits, 4);
      InitCommandTable(w.e());
      InitVarGetterTable(w.e());
      InitVarSetterTable(w.e());
      ObjectRecord& em = w.Emitter(1, 3, 0, 10);
      em.Set(field::emMotionStyle, 12);
      em.Set(field::emDrawStyle, 1);
      em.Set(field::emHeadRed, 255);
      em.Set(field::emEvent, 2);
      w.obj(2).SetKind(kKindEvent);
      // Every corner from slot 0: the shape lies off screen, only its lock and unlock matter.
      w.obj(2).SetLine(0, {c.opcode, 0, 0, 0, 0});
      w.Alloc();
      SetUpEmitter(w.e(), 1);
      for (int k = 0; k < 3; ++k) {
        Particle& p = w.P(1, k);
        p.life = 1, p.x = float(4 + 4 * k), p.y = 6;
        w.Trail(1, k)[0] = {p.x, p.y};
      }
      em.Set(field::emLive, 3);
      UpdateEmitter(w.e(), 1);
      EXPECT_EQ(Lit(w), (Points{{4, 6}, {8, 6}, {12, 6}}));
    }
  }
}
