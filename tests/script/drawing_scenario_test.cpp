// A small built game run by the whole player on the null platform, whose one sprite's script
// draws on the back buffer: its shapes land between the frame's clear and its present, an
// early present shows the frame drawn so far, and the drawing colour outlives a scene change.
#include <gtest/gtest.h>

#include <string>

#include "gamedata/game.h"
#include "harness/harness.h"

namespace {

// CmdSetVar literals are in hundredths, and the sprite's position is taken off the line's
// coordinates: x 10 to 29 and y 20 from a sprite at (10, 20) give columns 0 to 19 of row 0. Jump
// targets count script lines from 0, so 11 is CmdChangeScene and a released key falls into
// CmdEndScript at 10. A line added above them needs that target moved.
const char* const kGame = R"(
record 0 10000 objects
record 0 10100 64
record 0 10110 48

scene 1
  events one.evt
scene 2
  events two.evt

eventdata one.evt
  direct 2
  screen 0 0 64 48
  # 0: a sprite at (10, 20) that draws every frame.
  object
    kind sprite
    state active
    MotionType 3
    EventObject 1
    cInitX 10
    cInitY 20
  object
    script
      CmdSetVar f0 0 1000          # x1 = 10
      CmdSetVar f1 0 2000          # y1 = 20
      CmdSetVar f2 0 2900          # x2 = 29
      CmdSetVar f4 0 25500         # 255
      CmdSetDrawColor f4 0 0       # red
      CmdDrawLine f0 f1 f2 f1      # back-buffer row 0, columns 0 to 19
      CmdPresent
      CmdSetVar f3 0 2500          # y = 25
      CmdDrawLine f0 f3 f2 f3      # row 5
      CmdIfVarNonZero sKey_Z 11
      CmdEndScript
      CmdChangeScene 2
    end
end

eventdata two.evt
  direct 2
  screen 0 0 64 48
  # 0: a sprite at the origin that only draws, in the colour the first scene left.
  object
    kind sprite
    state active
    MotionType 3
    EventObject 1
  object
    script
      CmdSetVar f2 0 300
      CmdDrawLine 0 0 f2 0         # row 0, columns 0 to 3
    end
end
)";

// ADD_FAILURE marks the test failed but lets it go on, since a function that returns a value
// cannot use the ASSERT macros. A broken description therefore still hands back a game.
gamedata::Game DrawingGame(const std::filesystem::path& folder) {
  gamedata::Game game;
  std::string error;
  if (!gamedata::ParseDescription(kGame, folder, game, &error))
    ADD_FAILURE() << "the game's description: " << error;
  return game;
}

// The script's colour word has red in its low byte (0xFF), while the presented frame has it in the
// third byte, hence the two constants in these tests.
constexpr uint32_t kRed = 0xFF0000;  // as a presented frame holds it

TEST(DrawingScenario, AnEarlyPresentShowsTheFrameSoFarAndTheFramesOwnPresentShowsAllOfIt) {
  Harness h(DrawingGame("."));
  ASSERT_TRUE(h.StartRunning("-wm window", 20));
  Engine& e = h.engine();
  platform::NullDisplay& display = h.platform().nullDisplay();
  // Counted after the start, so that presents made while starting do not matter.
  const int presents = display.presents;
  h.Turn();
  ASSERT_EQ(display.presents, presents + 2) << "the early present and the frame's own";
  ASSERT_GE(display.frames.size(), 2u);
  // The last two frames belong to the turn just run, the early one first.
  const platform::PresentedFrame& early = display.frames[display.frames.size() - 2];
  const platform::PresentedFrame& full = display.frames.back();
  EXPECT_EQ(early.At(0, 0), kRed);
  EXPECT_EQ(early.At(19, 0), kRed);
  EXPECT_EQ(early.At(20, 0), 0u);
  EXPECT_EQ(early.At(0, 5), 0u) << "drawn after the early present";
  EXPECT_EQ(full.At(0, 0), kRed);
  EXPECT_EQ(full.At(19, 5), kRed);
  EXPECT_EQ(e.script.DrawColor, 0xFFu);
}

TEST(DrawingScenario, TheDrawingColourIsKeptAcrossAScene) {
  Harness h(DrawingGame("."));
  ASSERT_TRUE(h.StartRunning("-wm window", 20));
  Engine& e = h.engine();
  EXPECT_EQ(e.script.DrawColor, 0u) << "black before any script ran";
  // Held for one turn only, which is enough for the branch to reach the scene change.
  e.script.sKey_Z = 1;
  h.Turn();
  e.script.sKey_Z = 0;
  ASSERT_EQ(e.script.sScene, 2);
  // sScene already reads 2 while the change is still pending. The bound of 20 turns makes a change
  // that never ends fail the test instead of hanging it.
  for (int turn = 0; turn < 20 && e.shell.SceneChangePending; ++turn) h.Turn();
  ASSERT_EQ(e.shell.SceneChangePending, 0);
  // One more turn, so that the last frame is one the second scene's script has drawn.
  h.Turn();
  EXPECT_EQ(e.script.DrawColor, 0xFFu);
  const platform::PresentedFrame& frame = h.platform().nullDisplay().frames.back();
  EXPECT_EQ(frame.At(3, 0), kRed);
  EXPECT_EQ(frame.At(4, 0), 0u);
  EXPECT_EQ(frame.At(10, 0), 0u) << "the first scene's shapes are gone with the frame's clear";
}

}  // namespace
