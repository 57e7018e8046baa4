// A small built game whose scripts use the object-control commands: a title that quits by
// itself after 60 frames or changes to the game scene when Z is held, and a shot that is
// killed once it flies out of the map's area. The scenes are loaded by the scene loader from
// files the game-data builder writes; each frame runs the objects' scripts.
#include <gtest/gtest.h>

#include "engine.h"
#include "gamedata/game.h"
#include "harness/temp_dir.h"
#include "platform/null/null_platform.h"
#include "scene/scene_file.h"
#include "scene/scene_loader.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace {

const char* const kGame = R"(
record 0 10000 objects
record 0 10100 320
record 0 10110 240

scene 1
  events title.evt
  map field.map
scene 2
  events game.evt

mapfile field.map 10 5
  cellsize 16
  area 10 5
end

eventdata title.evt
  direct 5
  screen 0 0 320 240
  # 0: the title, counting its frames.
  object
    kind sprite
    state active
    MotionType 3
    EventObject 3
  # 1: the map layer over map 0, at the origin.
  object
    kind maplayer
    state active
    b0 0
  # 2: a shot flying right, 40 pixels a frame from x = 100.
  object
    kind sprite
    state active
    MotionType 1
    EventObject 4
    cInitX 100
    cInitY 20
    dSXsiz 8
    dSYsiz 8
  object
    script
      CmdAddVar b0 0 100
      CmdIfVarNonZero sKey_Z 5      # Z held: to the game scene
      CmdGotoIfInRange b0 0 60 6    # fewer than 60 frames: go on
      CmdQuitGame
      CmdEndScript
      CmdChangeScene 2
    end
  object
    script
      CmdFirstRunBranch 0 2
      CmdSetVar cXadd 0 4000
      CmdAreaLeaveKill 1 0 0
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

class ObjectScenario : public ::testing::Test {
 protected:
  ObjectScenario() : platform_(Build()), e(platform_) {
    InitVarGetterTable(e);
    InitVarSetterTable(e);
    InitCommandTable(e);
    ReadSceneFile(e, "scene.scn");
  }

  const std::filesystem::path& Build() {
    gamedata::Game game;
    std::string error;
    built_ = gamedata::ParseDescription(kGame, dir_.path(), game, &error) &&
             game.Write(dir_.path(), &error);
    error_ = error;
    return dir_.path();
  }

  // Loads scene `sScene` to the end, as the loop turns after a scene-change request do.
  void LoadScene() {
    int loaded = 0;
    for (int turn = 0; turn < 100 && loaded == 0; ++turn) loaded = LoadSceneStep(e);
    ASSERT_EQ(loaded, 1);
    e.shell.SceneChangePending = 0;
  }

  // One frame of the title scene's scripts.
  void Frame() {
    MotionScriptOnly(e, 0);
    MotionScript(e, 2);
  }

  double Var(int object, const char* name) { return GetVar(e, object, FindVariable(name)); }

  TempDir dir_;
  bool built_ = false;
  std::string error_;
  platform::NullPlatform platform_;
  Engine e;
};

TEST_F(ObjectScenario, TheTitleQuitsByItselfAfterSixtyFrames) {
  ASSERT_TRUE(built_) << error_;
  e.script.sScene = 1;
  LoadScene();
  for (int frame = 1; frame < 60; ++frame) {
    Frame();
    ASSERT_EQ(e.shell.QuitFlag, 0) << "frame " << frame;
  }
  Frame();
  EXPECT_EQ(e.shell.QuitFlag, 1);
  EXPECT_EQ(e.shell.SceneChangePending, 0);
}

TEST_F(ObjectScenario, HoldingZChangesToTheGameScene) {
  ASSERT_TRUE(built_) << error_;
  e.script.sScene = 1;
  LoadScene();
  for (int frame = 1; frame <= 3; ++frame) Frame();
  EXPECT_EQ(e.shell.SceneChangePending, 0);

  e.script.sKey_Z = 1;
  Frame();
  EXPECT_EQ(e.shell.SceneChangePending, 1);
  EXPECT_EQ(e.script.sScene, 2);
  EXPECT_EQ(e.shell.QuitFlag, 0);

  LoadScene();
  EXPECT_EQ(e.objects.Count(), 1);
  EXPECT_EQ(Var(0, "b5"), 42);
}

TEST_F(ObjectScenario, TheShotIsKilledOnceItLeavesTheMapArea) {
  ASSERT_TRUE(built_) << error_;
  e.script.sScene = 1;
  LoadScene();
  ASSERT_EQ(e.scene.MapTable.size(), 1u);
  // The area ends at x = 160: the shot is at 100, 140, then 180.
  const double expected[] = {100, 140, 180};
  for (int frame = 1; frame <= 3; ++frame) {
    Frame();
    EXPECT_EQ(Var(2, "cXnpos"), expected[frame - 1]) << "frame " << frame;
    EXPECT_EQ(e.objects.At(2)->State(), frame < 3 ? kStateActive : kStateKilled)
        << "frame " << frame;
  }
}

}  // namespace
