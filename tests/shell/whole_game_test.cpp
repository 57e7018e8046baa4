// Whole games on the null platform, through the real loop: scenes load turn by turn, the
// frames run the scripts, and the game ends itself or moves on as its scripts say.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "shell/main_loop.h"

namespace {

// Scene 1 counts its frames in b0 of its title object and quits after 60; Z held changes to
// scene 2, whose sprite carries b5 = 42 and keeps what its first frame reads: the key Z in
// b1, its hold counter in b2, the half-frame flag in b3.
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
  direct 2
  screen 0 0 320 240
  object
    kind sprite
    state active
    b5 42
    MotionType 3
    EventObject 1
    b1 -1
    b2 -1
    b3 -1
  object
    script
      CmdFirstRunBranch 0 4
      CmdSetVar b1 sKey_Z
      CmdSetVar b2 sCtB2_Z
      CmdSetVar b3 dHalfAB
      CmdEndScript
    end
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
  ASSERT_EQ(e.objects.Count(), 2);
  EXPECT_EQ(e.objects.At(0)->Get(field::b(5)), 42);
  EXPECT_EQ(e.shell.QuitFlag, 0);
}

// The key-up of a key let go while the next scene loads never reaches the game, and a key
// held across the change sends nothing more: either way the new scene starts with it up. Its
// half frames start alike however long the title ran.
TEST(WholeGame, TheNextSceneStartsWithZUpWhetherItWasLetGoDuringTheLoadOrHeld) {
  for (bool letGo : {true, false}) {
    for (int titleFrames : {2, 3}) {
      SCOPED_TRACE(testing::Message() << (letGo ? "Z let go during the load" : "Z held across")
                                      << ", title frames " << titleFrames);
      Harness h(BuildGame());
      ASSERT_TRUE(h.StartRunning("-wm window"));
      Engine& e = h.engine();
      h.Turns(titleFrames);
      h.platform().nullInput().keyboard.Press(0x2C);  // Z
      for (int i = 0; i < 5 && !e.shell.SceneChangePending; ++i)
        ASSERT_NE(h.Turn(), LoopTurn::Quit);
      ASSERT_EQ(e.shell.SceneChangePending, 1);
      ASSERT_NE(h.Turn(), LoopTurn::Quit);  // the load's first turn
      ASSERT_EQ(e.shell.SceneChangePending, 1);
      if (letGo) h.platform().nullInput().keyboard.Release(0x2C);
      for (int i = 0; i < 20 && e.shell.SceneChangePending; ++i)
        ASSERT_NE(h.Turn(), LoopTurn::Quit);
      ASSERT_EQ(e.script.sScene, 2);
      ASSERT_NE(h.Turn(), LoopTurn::Quit);  // the first frame of scene 2
      EXPECT_EQ(e.objects.At(0)->Get(field::b(1)), 0) << "sKey_Z";
      EXPECT_EQ(e.objects.At(0)->Get(field::b(2)), 0) << "sCtB2_Z";
      EXPECT_EQ(e.objects.At(0)->Get(field::b(3)), 0) << "dHalfAB";
      h.Turns(5);
      EXPECT_EQ(e.script.sKey_Z, 0);
      EXPECT_EQ(e.script.sCtB2_Z, 0);
    }
  }
}

}  // namespace
