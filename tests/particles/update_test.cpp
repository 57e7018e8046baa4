/*
 * Runs whole emitter updates in a small world and reads the result from the emitter's record, its
 * particle pool or the drawn pixels. A typical test fills in the record, calls Alloc, puts
 * particles into slots with Place and then calls UpdateEmitter once per frame. Place needs the
 * pool and trails, so it comes after Alloc. It bypasses emission, and the tests that use it either
 * set emReady themselves or call SetUpEmitter first. Distances and speeds in the record are mostly
 * hundredths, while particles hold plain pixels.
 */
#include "particle_fixture.h"

namespace {

// One particle at (x, y) with velocity (vx, vy), spawned by hand.
void Place(ParticleWorld& w, int k, int slot, float x, float y, float vx, float vy) {
  Particle& p = w.P(k, slot);
  // Clears whatever the slot held, so fields not set below, such as the angle, start from their
  // defaults.
  p = Particle{};
  p.life = 1;
  p.x = x, p.y = y, p.vx = vx, p.vy = vy;
  TrailPoint* t = w.Trail(k, slot);
  // A trail of length n has n + 1 points, hence the <=. All of them start on the particle, so no
  // point is left over from elsewhere.
  for (int j = 0; j <= PoolOf(w.e(), k)->TrailLength; ++j) t[j] = {x, y};
  ObjectRecord& r = w.obj(k);
  // The live count has to include the slot filled by hand, because freeing the particle takes it
  // off again.
  r.Set(field::emLive, r.Get(field::emLive) + 1);
}

TEST(EmitterUpdate, TheTimerEmitsEveryIntervalPlusOneFrames) {
  for (int interval : {0, 3}) {
    SCOPED_TRACE(interval);
    ParticleWorld w;
    ObjectRecord& em = w.Emitter(1, 64);
    em.Set(field::emInterval, interval);
    em.Set(field::emCount, 1);
    w.Alloc();
    std::vector<int> lives;
    for (int f = 0; f < 8; ++f) {
      UpdateEmitter(w.e(), 1);
      lives.push_back(em.Get(field::emLive));
    }
    // The wait comes before the first emission too: with interval 3 the fourth and the eighth
    // updates emit, with interval 0 each one does.
    std::vector<int> want = interval == 0 ? std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}
                                          : std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2};
    EXPECT_EQ(lives, want);
  }
}

TEST(EmitterUpdate, AParticleOfLifeOneMovesOnceThenDiesAndFrees) {
  ParticleWorld w;
  ObjectRecord& em = w.Emitter(1, 4, 0, 1);
  em.Set(field::emMotionStyle, 1);
  em.Set(field::emReady, 1);
  em.Set(field::emScale, 1.0f);
  w.Alloc();
  Place(w, 1, 0, 5, 5, 1, 0);
  UpdateEmitter(w.e(), 1);
  // A negative life marks a particle that is dying but still holds its slot. The next update
  // brings -1 to 0, which frees it.
  EXPECT_EQ(w.P(1, 0).life, -1);  // dying with a trail of 0
  EXPECT_FLOAT_EQ(w.P(1, 0).x, 6);
  UpdateEmitter(w.e(), 1);
  EXPECT_EQ(w.P(1, 0).life, 0);
  EXPECT_FLOAT_EQ(w.P(1, 0).x, 6);  // dying particles do not move
  EXPECT_EQ(em.Get(field::emLive), 0);
}

TEST(EmitterUpdate, CullMarginKeepsSixteenAndKillsSeventeenPixelsOut) {
  ParticleWorld w;
  ObjectRecord& em = w.Emitter(1, 4);
  em.Set(field::emReady, 1);
  em.Set(field::emCull, 1);
  em.Set(field::emCullMargin, 16);
  // Emitter 2 is there to catch a death chain: if the culled particle set one off, emitter 2's
  // emLive would no longer be 0.
  em.Set(field::emChainA, 2);
  w.Emitter(2, 4);
  w.Alloc();
  Place(w, 1, 0, -16, 5, 0, 0);
  Place(w, 1, 1, -17, 5, 0, 0);
  UpdateEmitter(w.e(), 1);
  // The margin is inclusive: -16 is exactly 16 pixels out and stays. This particle also ages as
  // usual, from 1 to 2.
  EXPECT_EQ(w.P(1, 0).life, 2);
  EXPECT_EQ(w.P(1, 1).life, 0);               // culled: free at the end of the same update
  EXPECT_EQ(w.obj(2).Get(field::emLive), 0);  // without its death chain
}

TEST(EmitterUpdate, DriftLimitFoldsTheSumBack) {
  // A step of u x 4 - offset truncated, u < 1: offset -4 adds 4..7, offset 8 adds -8..-5.
  // The sum folds back once its magnitude exceeds the limit as it stands: a negative limit is
  // exceeded by every sum.
  struct Case {
    int32_t limit, offset, sum;
    bool folds;
    int32_t want;  // when it folds
  } cases[] = {
      {20, -4, 20, true, 16},   // 24..27 > 20: limit - step
      {20, 8, -17, true, -16},  // -25..-22: step - limit
      {20, -4, 0, false, 0},    // 4..7 stays
      {-20, -4, 0, true, -24},  // 4..7 > -20: limit - step
      {-20, 8, 0, true, 24},    // -8..-5 is negative: step - limit
      {0, -4, 100, false, 0},   // no limit: 104..107 stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << " sum " << c.sum);
    ParticleWorld w;
    ObjectRecord& em = w.Emitter(1, 4);
    w.Alloc();
    em.Set(field::emDriftX, 4);
    em.Set(field::emDriftXOffset, c.offset);
    em.Set(field::emDriftLimitX, c.limit);
    em.Set(field::emDriftSumX, c.sum);
    UpdateEmitter(w.e(), 1);
    int32_t got = em.Get(field::emDriftSumX);
    if (c.folds) {
      // The folded value is exact although the step is random, because the fold uses emDriftX
      // itself, 4, and not the step drawn: 20 - 4 = 16, and 4 - (-20) = 24.
      EXPECT_EQ(got, c.want);
    } else {
      // Both cases that do not fold have offset -4, so lo is 4 for sum 0 and 104 for sum 100, and
      // four values are allowed from there.
      int32_t lo = c.sum + (c.offset < 0 ? 4 : -8);
      EXPECT_GE(got, lo);
      EXPECT_LE(got, lo + 3);
    }
  }
}

TEST(EmitterUpdate, FollowKeepsTheCloudInPlaceWhenTheLinkMoves) {
  for (int follow : {0, 1}) {
    SCOPED_TRACE(follow);
    ParticleWorld w;
    ObjectRecord& em = w.Emitter(1, 4);
    em.Set(field::emReady, 1);
    em.Set(field::emLink, 2);
    em.Set(field::emFollow, follow);
    w.obj(2).SetKind(kKindSprite);
    w.Alloc();
    Place(w, 1, 0, 3, 3, 0, 0);
    // This update sees the link at its old place, so that the next one meets a move of 5 pixels.
    // Without follow the cloud goes along with it, from 3 to 8.
    UpdateEmitter(w.e(), 1);
    w.obj(2).Set(field::dXdwpos, 5.0f);
    UpdateEmitter(w.e(), 1);
    // Drawn at x + offset: with follow the screen place stays 3.
    EXPECT_EQ(TruncToInt(w.P(1, 0).x) + em.Get(field::emOffsetX), follow ? 3 : 8);
  }
}

TEST(EmitterUpdate, StatesAndKinds) {
  struct Case {
    const char* title;
    int kind, state;
    bool moves;
  };
  const Case cases[] = {
      {"active", kKindEmitter, kStateActive, true},
      {"stopped keeps moving", kKindEmitter, kStateStopped, true},
      {"paused shows them frozen", kKindPausedEmitter, kStateActive, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ParticleWorld w;
    ObjectRecord& em = w.Emitter(1, 4);
    em.Set(field::emReady, 1);
    em.Set(field::emScale, 1.0f);
    em.Set(field::emMotionStyle, 1);
    em.Set(field::emDrawStyle, 1);
    em.Set(field::emHeadRed, 255);
    w.Alloc();
    em.SetKind(c.kind);
    em.SetState(c.state);
    Place(w, 1, 0, 4, 4, 1, 0);
    // Goes through the kind table instead of calling UpdateEmitter, since the kind is what selects
    // the paused behaviour.
    Dispatch(w.e().objects.KindRoutineTable, c.kind, w.e(), 1);
    EXPECT_FLOAT_EQ(w.P(1, 0).x, c.moves ? 5 : 4);
    // The pixel is looked up at the position after the move, so drawing has to follow moving
    // within the same call. A paused emitter still draws, at 4.
    EXPECT_NE(w.Pixel(c.moves ? 5 : 4, 4), 0u);
  }
}

// Positions frame by frame for the motion styles.
struct MotionCase {
  const char* title;
  int style;
  // Applied to the record before Alloc, on top of the settings the cases share.
  std::function<void(ObjectRecord&)> set;
  float vx, vy;
  // One entry for each UpdateEmitter call, counted from a start at (0, 0).
  std::vector<std::pair<float, float>> positions;
};

// Acceleration is added before the move: emAccelY 10 is 0.1 a frame, so the speeds 0.1, 0.2 and
// 0.3 add up to 0.1, 0.3 and 0.6.
TEST(ParticleMotion, PositionsFrameByFrame) {
  const MotionCase cases[] = {
      {"linear", 1, [](ObjectRecord&) {}, 1, 0.5f, {{1, 0.5f}, {2, 1}, {3, 1.5f}}},
      {"acceleration",
       2,
       [](ObjectRecord& r) { r.Set(field::emAccelY, 10); },
       0,
       0,
       {{0, 0.1f}, {0, 0.3f}, {0, 0.6f}}},
      {"speed limits hold the speed at 1",
       4,
       [](ObjectRecord& r) {
         r.Set(field::emSpeedMin, 100);
         // Despite this change of half a pixel a frame, each frame covers exactly the 1 pixel that
         // emSpeedMin allows.
         r.Set(field::emSpeedChange, 50);
       },
       0,
       0,
       {{0, -1}, {0, -2}, {0, -3}}},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.title);
    ParticleWorld w;
    ObjectRecord& em = w.Emitter(1, 2);
    em.Set(field::emReady, 1);
    em.Set(field::emScale, 1.0f);
    em.Set(field::emMotionStyle, c.style);
    c.set(em);
    w.Alloc();
    Place(w, 1, 0, 0, 0, c.vx, c.vy);
    for (auto [x, y] : c.positions) {
      UpdateEmitter(w.e(), 1);
      EXPECT_NEAR(w.P(1, 0).x, x, 1e-5);
      EXPECT_NEAR(w.P(1, 0).y, y, 1e-5);
    }
  }
}

TEST(ParticleMotion, TileBounceOffAWallToTheRight) {
  ParticleWorld w(32, 4);
  ObjectRecord& em = w.Emitter(1, 2);
  em.Set(field::emReady, 1);
  em.Set(field::emScale, 1.0f);
  em.Set(field::emMotionStyle, 3);
  em.Set(field::emMap, 2);
  em.Set(field::emTileLow, 1);
  // Half the speed comes back: the hit at 14 + 3 = 17 turns vx 3 into -1.5.
  em.Set(field::emBounce, 50);
  w.obj(2).SetKind(kKindMapLayer);
  MapRecord map;
  map.Width = 4, map.Height = 4, map.CellSize = 16;
  map.Cells.assign(16, 0);
  for (int row = 0; row < 4; ++row) map.Cells[size_t(row * 4 + 1)] = 1;  // column 1 solid
  w.e().scene.MapTable = {map};
  w.Alloc();
  Place(w, 1, 0, 14, 8, 3, 0);
  UpdateEmitter(w.e(), 1);
  EXPECT_FLOAT_EQ(w.P(1, 0).x, 14.5f);
  EXPECT_FLOAT_EQ(w.P(1, 0).vx, -1.5f);
}

// Draw style 2: a trail of grey levels from the tail up, the particle in the head colour.
TEST(ParticleDraw, TrailDotsRiseFromTheTailAtBothDepths) {
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    ParticleWorld w(bits);
    ASSERT_TRUE(w.started());
    ObjectRecord& em = w.Emitter(1, 2, 3);
    em.Set(field::emDrawStyle, 2);
    for (auto f : {field::emHeadRed, field::emHeadGreen, field::emHeadBlue}) em.Set(f, 255);
    w.Alloc();
    SetUpEmitter(w.e(), 1);
    Place(w, 1, 0, 10, 2, 0, 0);
    TrailPoint* t = w.Trail(1, 0);
    // Point 0 is the newest, next to the particle, and point 3 is the tail at x 0.
    for (int j = 0; j <= 3; ++j) t[j] = {float(6 - 2 * j), 2};  // 6, 4, 2, 0
    ASSERT_EQ(w.e().script.sColor != 0 ? moDraw::LockBackBuffer32(w.e())
                                       : moDraw::LockBackBuffer16(w.e()),
              1);
    // The draw routine is called without the update around it, so the test itself locks the back
    // buffer for the right depth, and unlocks it before reading pixels.
    w.e().particles.ParticleDrawTable[2](MakeParticleDrawer(w.e(), 1, 1), 0);
    moDraw::UnlockBackBuffer(w.e());
    auto grey = [&](uint32_t v) { return w.Raw(v | v << 8 | v << 16); };
    EXPECT_EQ(w.Pixel(0, 2), grey(0));
    // The grey step is 255 / 4 cut to 63 and then multiplied, which gives 126 and 189 further on,
    // not 127 and 191.
    EXPECT_EQ(w.Pixel(2, 2), grey(63));
    EXPECT_EQ(w.Pixel(4, 2), grey(126));
    EXPECT_EQ(w.Pixel(6, 2), grey(189));
    EXPECT_EQ(w.Pixel(10, 2), grey(255));
  }
}

TEST(ParticleDraw, RingOfEightSegmentsAndNoneForZero) {
  for (int segments : {8, 0}) {
    SCOPED_TRACE(segments);
    ParticleWorld w(32);
    ObjectRecord& em = w.Emitter(1, 2);
    em.Set(field::emDrawStyle, 11);
    em.Set(field::emSegments, segments);
    // Eight steps of 32 make 256, a full turn. The particle lies 8 above the origin (16, 12), so
    // two steps on, the ring passes (24, 12).
    em.Set(field::emSegmentStep, 32);
    em.Set(field::emOriginX, 16);
    em.Set(field::emOriginY, 12);
    em.Set(field::emHeadRed, 255);
    w.Alloc();
    SetUpEmitter(w.e(), 1);
    Place(w, 1, 0, 16, 4, 0, 0);
    UpdateEmitter(w.e(), 1);
    int lit = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 32; ++x) lit += w.Pixel(x, y) != 0;
    if (segments) {
      EXPECT_NE(w.Pixel(16, 4), 0u);   // the first corner, at the particle
      EXPECT_NE(w.Pixel(24, 12), 0u);  // a quarter turn on
      EXPECT_EQ(w.Pixel(16, 12), 0u);  // the centre stays empty
    } else {
      // Zero segments must leave the whole picture empty, without even a dot at the particle.
      EXPECT_EQ(lit, 0);
    }
  }
}

TEST(ParticleDraw, ASkippedFrameMovesButDrawsNothing) {
  ParticleWorld w(16);
  ObjectRecord& em = w.Emitter(1, 2);
  em.Set(field::emReady, 1);
  em.Set(field::emScale, 1.0f);
  em.Set(field::emMotionStyle, 1);
  em.Set(field::emDrawStyle, 1);
  em.Set(field::emHeadGreen, 255);
  w.Alloc();
  Place(w, 1, 0, 4, 4, 1, 0);
  // The flag holds back drawing only. Motion goes on, so the particle is where it should be when
  // the next frame is drawn.
  w.e().objects.FrameSkipFlag = 1;
  UpdateEmitter(w.e(), 1);
  EXPECT_FLOAT_EQ(w.P(1, 0).x, 5);
  EXPECT_EQ(w.Pixel(5, 4), 0u);
}

}  // namespace
