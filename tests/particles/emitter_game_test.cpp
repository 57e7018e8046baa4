// A whole game through the real loop with a particle emitter: the emitter's timer fills the
// screen with rising dots, and a script fires the same emitter at a place of its choosing.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "particles/emitter.h"

namespace {

// Object 0 emits two white dots a frame from (160, 120), heading up at one pixel a frame,
// each living 30 frames. Object 1, on its first frame, fires three more at (40, 200) by
// op 118 and keeps what came out in b3; the emitter's own timer then goes on from there.
const char* const kGame = R"(
record 0 10000 particles
record 0 10100 320
record 0 10110 240

scene 1
  events game.evt

eventdata game.evt
  direct 3
  screen 0 0 320 240
  object
    kind emitter
    state active
    @8 i32 128
    @12 i32 0
    @16 i32 30
    @20 i32 2
    @24 i32 0
    @28 i32 160
    @32 i32 120
    @64 i32 100
    @84 i32 255
    @88 i32 255
    @92 i32 255
    @156 i32 100
    @176 i32 1
    @180 i32 1
  object
    kind sprite
    state active
    MotionType 3
    EventObject 2
    b1 40
    b2 200
    cScrCnt 1
  object
    script
      CmdIfVarNonZero b4 4
      CmdEmitParticlesAt 0 3 b1 b2
      CmdAddVar b3 cRetVal 0
      CmdAddVar b4 0 100
      CmdEndScript
    end
end
)";

TEST(EmitterGame, TimerAndScriptEmissionsMoveAndShowFrameByFrame) {
  gamedata::Game g;
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(kGame, ".", g, &error)) << error;
  Harness h(g);
  ASSERT_TRUE(h.StartRunning("-wm window"));
  Engine& e = h.engine();
  for (int k = 0; k < 10; ++k) h.Turn();
  const ObjectRecord& em = e.objects.ObjectTable[0];
  EXPECT_EQ(e.objects.ObjectTable[1].Get(field::b(3)), 3);  // op 118's count in cRetVal
  EXPECT_GE(em.Get(field::emLive), 20);
  platform::Surface& back = *e.draw.BackBuffer;
  auto litRows = [&](int x) {
    std::vector<int> rows;
    for (int y = 0; y < 240; ++y)
      if (back.RawPixel(x, y) != 0) rows.push_back(y);
    return rows;
  };
  // The first frame's dots rose from (160, 120) one pixel a frame; every later emission
  // starts at (40, 200) and the column above it grows by one row a frame.
  std::vector<int> first = litRows(160);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_GE(first[0], 105);
  EXPECT_LT(first[0], 120);
  std::vector<int> column = litRows(40);
  EXPECT_GE(column.size(), 9u);
  EXPECT_EQ(column.back(), 199);  // spawned, then moved once before it is drawn
  EXPECT_EQ(litRows(150).size(), 0u);
  // After their 30 frames the first dots have died; the column stays 30 rows high, one row
  // for each frame of life.
  for (int k = 0; k < 40; ++k) h.Turn();
  EXPECT_EQ(litRows(160).size(), 0u);
  std::vector<int> want;
  for (int y = 170; y < 200; ++y) want.push_back(y);
  EXPECT_EQ(litRows(40), want);
  int alive = 0;
  for (const Particle& p : PoolOf(e, 0)->Particles) alive += p.life != 0;
  EXPECT_EQ(alive, em.Get(field::emLive));
}

// Object 1 emits a dot a frame from (14, 20), moving right three pixels a frame into the
// solid column 1 of a map of 16-pixel cells (object 2 its layer), where response 5 fires its
// chains A and B and kills the dot. Objects 0 and 3 are paused emitters that chains could
// fire; object 1's spawn chain is 0 and its chains A and B hold %CHAIN%.
const char* const kChainGame = R"(
record 0 10000 chains
record 0 10100 320
record 0 10110 240

scene 1
  map wall.map
  events chains.evt

eventdata chains.evt
  direct 4
  screen 0 0 320 240
  object
    kind pausedemitter
    state active
    @8 i32 16
    @16 i32 30
    @156 i32 100
  object
    kind emitter
    state active
    @8 i32 4
    @16 i32 100
    @20 i32 1
    @28 i32 14
    @32 i32 20
    @52 i32 64
    @64 i32 300
    @156 i32 100
    @176 i32 3
    @180 i32 1
    @296 i32 2
    @300 i32 1
    @312 i32 5
    @452 i32 1
    @460 i32 %CHAIN%
    @464 i32 1
    @508 i32 %CHAIN%
    @512 i32 1
  object
    kind maplayer
    state stopped
  object
    kind pausedemitter
    state active
    @8 i32 16
    @16 i32 30
    @156 i32 100
end

mapfile wall.map 4 4
  cellsize 16
  sheet 1 4
  row 0 1 0 0
  row 0 1 0 0
  row 0 1 0 0
  row 0 1 0 0
end
)";

struct ChainGameCase {
  const char* name;
  int chain;
  bool threeFired;  // object 3 got particles
};

class ChainGame : public ::testing::TestWithParam<ChainGameCase> {};

// Chain fields left at 0 fire nothing, although object 0 is an emitter; the same game with
// chains A and B naming object 3 shows the hits do happen.
TEST_P(ChainGame, ChainsOfZeroFireNothingAtTheWall) {
  const ChainGameCase& c = GetParam();
  std::string text = kChainGame;
  for (size_t at; (at = text.find("%CHAIN%")) != std::string::npos;)
    text.replace(at, 7, std::to_string(c.chain));
  gamedata::Game g;
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(text, ".", g, &error)) << error;
  Harness h(g);
  ASSERT_TRUE(h.StartRunning("-wm window"));
  Engine& e = h.engine();
  for (int k = 0; k < 6; ++k) h.Turn();
  EXPECT_EQ(e.objects.ObjectTable[0].Get(field::emLive), 0);
  EXPECT_EQ(e.objects.ObjectTable[3].Get(field::emLive) > 0, c.threeFired);
  // Every dot of object 1 stopped at the wall.
  for (const Particle& p : PoolOf(e, 1)->Particles) {
    if (p.life > 0) {
      EXPECT_LT(p.x, 16.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainGame,
                         ::testing::Values(ChainGameCase{"LeftAtZero", 0, false},
                                           ChainGameCase{"NamingObject3", 3, true}),
                         [](const ::testing::TestParamInfo<ChainGameCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
