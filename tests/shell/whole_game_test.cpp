// Whole games on the null platform, through the real loop: scenes load turn by turn, the
// frames run the scripts, and the game ends itself or moves on as its scripts say.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "shell/main_loop.h"

namespace {

// Scene 1 counts its frames in b0 of its title object and quits after 60; Z held changes to
// scene 2, whose only object carries b5 = 42.
const char* const kGame = R"(
record 0 10000 whole game
record 0 10100 320
record 0 10110 240

scene 1
  events title.evt
scene 2
  events game.evt

eventdata title.evt
  direct 2
  screen 0 0 320 240
  object
    kind sprite
    state active
    MotionType 3
    EventObject 1
  object
    script
      CmdAddVar b0 0 100
      CmdIfVarNonZero sKey_Z 5
      CmdGotoIfInRange b0 0 60 6
      CmdQuitGame
      CmdEndScript
      CmdChangeScene 2
    end
end

eventdata game.evt
  direct 1
  screen 0 0 320 240
  object
    kind sprite
    state active
    b5 42
end
)";

gamedata::Game BuildGame() {
  gamedata::Game g;
  std::string error;
  EXPECT_TRUE(gamedata::ParseDescription(kGame, ".", g, &error)) << error;
  return g;
}

TEST(WholeGame, ATitleThatCountsToSixtyQuitsAndShutsDownOnce) {
  Harness h(BuildGame());
  ASSERT_TRUE(h.StartRunning("-wm window"));
  Engine& e = h.engine();
  int turns = 0;
  LoopTurn t = LoopTurn::Frame;
  while (turns < 200 && (t = h.Turn()) != LoopTurn::Quit) ++turns;
  ASSERT_EQ(t, LoopTurn::Quit) << "the game did not end itself";
  EXPECT_EQ(e.shell.ExitCode, 0);
  EXPECT_EQ(e.shell.ShutdownDone, 1);
  EXPECT_EQ(h.window().destroyCalls, 1);
  EXPECT_FALSE(e.draw.Started);
  // Sixty frames of the title, give or take the turns of the quit's own close sequence.
  EXPECT_GE(turns, 59);
  EXPECT_LE(turns, 62);
}

TEST(WholeGame, ZChangesToTheNextSceneWhichThenLoads) {
  Harness h(BuildGame());
  ASSERT_TRUE(h.StartRunning("-wm window"));
  Engine& e = h.engine();
  h.Turns(3);
  ASSERT_EQ(e.script.sScene, 1);
  h.platform().nullInput().keyboard.Press(0x2C);  // Z
  for (int i = 0; i < 20 && !(e.script.sScene == 2 && !e.shell.SceneChangePending); ++i)
    ASSERT_NE(h.Turn(), LoopTurn::Quit);
  EXPECT_EQ(e.script.sScene, 2);
  EXPECT_EQ(e.shell.SceneChangePending, 0);
  ASSERT_EQ(e.objects.Count(), 1);
  EXPECT_EQ(e.objects.At(0)->Get(field::b(5)), 42);
  EXPECT_EQ(e.shell.QuitFlag, 0);
}

}  // namespace
