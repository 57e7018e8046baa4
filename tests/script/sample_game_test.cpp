// The sample game's logic, scene by scene, in the scenes the loader builds from the sample's
// description: the title starts the game on Z; in the game the arrow keys move the hero, a
// fan of enemies leaves the spawner and bounces, and the counter counts the frames.
#include <gtest/gtest.h>

#include <fstream>
#include <cmath>
#include <iterator>
#include <memory>

#include "engine.h"
#include "gamedata/game.h"
#include "harness/harness.h"
#include "harness/temp_dir.h"
#include "objects/angles.h"
#include "objects/motion.h"
#include "platform/null/null_platform.h"
#include "scene/scene_file.h"
#include "scene/scene_loader.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace {

class SampleGameScenes : public ::testing::Test {
 protected:
  void Load(int scene) {
    gamedata::Game game = SampleGame();
    std::string error;
    ASSERT_TRUE(game.Write(dir_.path(), &error)) << error;
    platform_ = std::make_unique<platform::NullPlatform>(dir_.path());
    engine_ = std::make_unique<Engine>(*platform_);
    Engine& e = *engine_;
    InitVarGetterTable(e);
    InitVarSetterTable(e);
    InitCommandTable(e);
    ASSERT_TRUE(SetAngleSteps(e.angles, 256));  // the sample's angle steps, as start-up sets
    BuildAngleTables(e.angles);
    ReadSceneFile(e, "scene.scn");
    e.script.sScene = scene;
    int loaded = 0;
    for (int i = 0; i < 100 && loaded == 0; ++i) loaded = LoadSceneStep(e);
    // Without a display the images are not loaded; the objects and scripts are all there.
    ASSERT_EQ(loaded, 1);
  }
  float Var(int object, const char* name) {
    return GetVar(*engine_, object, FindVariable(name));
  }

  TempDir dir_;
  std::unique_ptr<platform::NullPlatform> platform_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(SampleGameScenes, TheTitleStartsTheGameWhenZIsPressed) {
  ASSERT_NO_FATAL_FAILURE(Load(1));
  Engine& e = *engine_;
  const int title = 1;
  for (int frame = 0; frame < 10; ++frame) {
    MotionScript(e, title);
    EXPECT_EQ(e.script.sScene, 1);
    EXPECT_EQ(e.shell.SceneChangePending, 0);
  }
  e.script.sCtB2_Z = 1;  // pressed this frame
  MotionScript(e, title);
  EXPECT_EQ(e.script.sScene, 2);
  EXPECT_EQ(e.shell.SceneChangePending, 1);
}

TEST_F(SampleGameScenes, TheArrowKeysMoveTheHero) {
  ASSERT_NO_FATAL_FAILURE(Load(2));
  Engine& e = *engine_;
  const int hero = 1;
  // The velocity a frame's script sets moves the hero on the next frame.
  struct Step {
    int8_t right, down;
    float dx, dy;  // the move of the frame after
  };
  const Step steps[] = {{0, 0, 0, 0}, {1, 0, 4, 0}, {1, 0, 4, 0}, {0, 1, 0, 4},
                        {0, 0, 0, 0}, {1, 1, 2.828427f, 2.828427f}};
  MotionScript(e, hero);
  for (const Step& s : steps) {
    e.script.sKArwR = s.right;
    e.script.sKArwD = s.down;
    MotionScript(e, hero);
    float x = Var(hero, "cXnpos"), y = Var(hero, "cYnpos");
    MotionScript(e, hero);
    EXPECT_NEAR(Var(hero, "cXnpos") - x, s.dx, 1e-3) << int(s.right) << int(s.down);
    EXPECT_NEAR(Var(hero, "cYnpos") - y, s.dy, 1e-3) << int(s.right) << int(s.down);
  }
}

TEST_F(SampleGameScenes, TheSpawnerSendsOutAFanOfBouncingEnemies) {
  ASSERT_NO_FATAL_FAILURE(Load(2));
  Engine& e = *engine_;
  const int spawner = 3, firstEnemy = 6, lastEnemy = 10;
  for (int i = firstEnemy; i <= lastEnemy; ++i) EXPECT_EQ(e.objects.At(i)->State(), kStateStopped);
  MotionScript(e, spawner);
  MotionScript(e, spawner);  // later runs spawn no more
  for (int i = firstEnemy; i <= lastEnemy; ++i) {
    ASSERT_EQ(e.objects.At(i)->State(), kStateActive) << i;
    EXPECT_EQ(Var(i, "cXnpos"), 312) << i;
    EXPECT_EQ(Var(i, "cYnpos"), 96) << i;
    EXPECT_NEAR(std::hypot(Var(i, "cXadd"), Var(i, "cYadd")), 2.0, 1e-3) << i;
    EXPECT_GT(Var(i, "cYadd"), 0) << i;  // all downwards
  }
  // Spread from right to left, the middle one straight down.
  EXPECT_GT(Var(firstEnemy, "cXadd"), Var(firstEnemy + 1, "cXadd"));
  EXPECT_NEAR(Var(firstEnemy + 2, "cXadd"), 0.0, 1e-3);
  EXPECT_NEAR(Var(firstEnemy, "cXadd"), -Var(lastEnemy, "cXadd"), 1e-3);

  // Their own scripts keep the fan's velocity and move them; over many frames they stay on
  // the screen, bouncing off its edges.
  float startX = Var(firstEnemy, "cXnpos");
  for (int i = firstEnemy; i <= lastEnemy; ++i) MotionScript(e, i);
  EXPECT_NEAR(Var(firstEnemy, "cXnpos") - startX, Var(firstEnemy, "cXadd"), 1e-3);
  for (int frame = 0; frame < 2000; ++frame) {
    for (int i = firstEnemy; i <= lastEnemy; ++i) {
      MotionScript(e, i);
      ASSERT_GE(Var(i, "cXnpos"), -4) << i << " frame " << frame;
      ASSERT_LE(Var(i, "cXnpos"), 620) << i << " frame " << frame;
      ASSERT_GE(Var(i, "cYnpos"), -4) << i << " frame " << frame;
      ASSERT_LE(Var(i, "cYnpos"), 460) << i << " frame " << frame;
    }
  }
}

TEST_F(SampleGameScenes, TheCounterCountsTheFrames) {
  ASSERT_NO_FATAL_FAILURE(Load(2));
  Engine& e = *engine_;
  const int counter = 4;
  for (int frame = 1; frame <= 30; ++frame) {
    MotionScript(e, counter);
    EXPECT_EQ(Var(counter, "l0"), frame);
  }
}

TEST_F(SampleGameScenes, TheOrbsSpinAlongTheirRouteAndTheArrowFollowsTheMouse) {
  ASSERT_NO_FATAL_FAILURE(Load(2));
  Engine& e = *engine_;
  const int orb = 11;
  // The route's corners lie at their offsets from the orb's start (40, 60); point 4 is the
  // start again and jumps back to point 0 (the start too), so the loop goes on for ever.
  const float corners[][2] = {{40, 60}, {440, 60}, {440, 120}, {40, 120}};
  int reached = 0, lastPoint = -1;
  bool framesSeen[4] = {};
  for (int frame = 0; frame < 3000 && reached < 10; ++frame) {
    MotionAnimateLoop(e, orb);
    int frameNumber = int(Var(orb, "cNowFrm"));
    ASSERT_GE(frameNumber, 0);
    ASSERT_LE(frameNumber, 3);
    framesSeen[frameNumber] = true;
    int point = int(Var(orb, "cPtNPoi"));
    if (point != lastPoint && point >= 0 && point <= 3) {
      // A reached point puts the orb exactly on its target.
      EXPECT_EQ(Var(orb, "cXnpos"), corners[point][0]) << point;
      EXPECT_EQ(Var(orb, "cYnpos"), corners[point][1]) << point;
      ++reached;
    }
    lastPoint = point;
  }
  EXPECT_EQ(reached, 10);  // two and a half times round
  for (bool seen : framesSeen) EXPECT_TRUE(seen);

  const int arrow = 13;
  e.shell.MouseX = 123;
  e.shell.MouseY = 45;
  MotionFollowMouse(e, arrow);
  EXPECT_EQ(Var(arrow, "cXnpos"), 123);
  EXPECT_EQ(Var(arrow, "cYnpos"), 45);
}

TEST_F(SampleGameScenes, TheGroundScrollsHalfAPixelAFrameAndWrapsAfterAScreen) {
  ASSERT_NO_FATAL_FAILURE(Load(2));
  Engine& e = *engine_;
  const int ground = 0;
  ASSERT_EQ(e.objects.At(ground)->Kind(), kKindMapLayer);
  float last = Var(ground, "cXnpos");
  int wraps = 0;
  for (int frame = 0; frame < 3000; ++frame) {
    MotionScript(e, ground);
    float x = Var(ground, "cXnpos");
    ASSERT_GE(x, 0) << frame;
    ASSERT_LT(x, 640) << frame;
    if (x < last) {
      ++wraps;
      EXPECT_FLOAT_EQ(last + 0.5f - 640.0f, x) << frame;
    } else if (frame > 0) {
      EXPECT_FLOAT_EQ(x - last, 0.5f) << frame;
    }
    last = x;
  }
  EXPECT_EQ(wraps, 2);
}

}  // namespace
