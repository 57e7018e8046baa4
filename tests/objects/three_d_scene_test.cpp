// A small built game whose sprites draw as 3D quads, run by the whole player on the null
// platform: a textured sprite shows at its place, its script tints its flat, the screen
// fade darkens the frame, and without 3D the same sprites draw nothing.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/game.h"
#include "harness/harness.h"

namespace {

const char* const kGame = R"(
record 0 10000 quads
record 0 10100 64
record 0 10110 48
record 0 10300 1

scene 1
  texture red.bmp
  events one.evt

bitmap red.bmp 8 8 255 0 0

eventdata one.evt
  direct 3
  screen 0 0 64 48
  colorkey 2 0 0 255
  # 0: an 8 x 8 textured sprite at (10, 20), drawn alpha-blended at full alpha.
  object
    kind sprite
    state active
    dDrawFn 35
    dLayer -1
    dBMPID 0
    dBlend 100
    dZoom 100
    cInitX 10
    cInitY 20
    SrcX2 8
    SrcY2 8
    CellWidth 8
    CellHeight 8
    SheetColumns 1
  # 1: the same picture, additive, at (40, 20); its script tints it green once g0 is set.
  object
    kind sprite
    state active
    MotionType 3
    EventObject 2
    dDrawFn 36
    dLayer -1
    dBMPID 0
    dBlend 100
    dZoom 100
    cInitX 40
    cInitY 20
    SrcX2 8
    SrcY2 8
    CellWidth 8
    CellHeight 8
    SheetColumns 1
  object
    script
      CmdIfVarNonZero g0 2
      CmdEndScript
      CmdSet3dFlatAllK 0 10000 0 0
    end
end
)";

gamedata::Game QuadGame() {
  gamedata::Game game;
  std::string error;
  if (!gamedata::ParseDescription(kGame, ".", game, &error))
    ADD_FAILURE() << "the game's description: " << error;
  return game;
}

TEST(ThreeDScene, TexturedSpritesShowAndTheirScriptTintsThem) {
  Harness h(QuadGame());
  ASSERT_TRUE(h.StartRunning("-wm window", 20));
  Engine& e = h.engine();
  ASSERT_EQ(e.script.s3DFlg, 1);
  h.Turn();
  const platform::PresentedFrame& frame = h.platform().nullDisplay().frames.back();
  EXPECT_EQ(frame.At(10, 20), 0xFF0000u);
  EXPECT_EQ(frame.At(17, 27), 0xFF0000u);
  EXPECT_EQ(frame.At(18, 20), 0u);
  EXPECT_EQ(frame.At(9, 20), 0u);
  EXPECT_EQ(frame.At(40, 20), 0xFF0000u) << "additive on black";
  // The second sprite's flat is tinted green; red times green is black.
  e.script.GlobalVars[0] = 1;
  h.Turn();
  h.Turn();
  const platform::PresentedFrame& tinted = h.platform().nullDisplay().frames.back();
  EXPECT_EQ(tinted.At(41, 21), 0u);
  EXPECT_EQ(tinted.At(11, 21), 0xFF0000u);
}

TEST(ThreeDScene, TheScreenFadeDarkensTheFrame) {
  Harness h(QuadGame());
  ASSERT_TRUE(h.StartRunning("-wm window", 20));
  Engine& e = h.engine();
  e.script.sScrOut = -50;
  h.Turn();
  const platform::PresentedFrame& frame = h.platform().nullDisplay().frames.back();
  EXPECT_NEAR(double(frame.At(12, 22) >> 16), 128, 2);
}

TEST(ThreeDScene, WithoutThreeDTheQuadSpritesDrawNothing) {
  Harness h(QuadGame());
  ASSERT_TRUE(h.StartRunning("-wm window -no3d", 20));
  Engine& e = h.engine();
  EXPECT_EQ(e.script.s3DFlg, 0);
  h.Turn();
  const platform::PresentedFrame& frame = h.platform().nullDisplay().frames.back();
  EXPECT_EQ(frame.At(12, 22), 0u);
  EXPECT_EQ(frame.At(42, 22), 0u);
}

}  // namespace
