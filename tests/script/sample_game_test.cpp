// The sample game's first logic: its hero is moved and turned by its own script, frame after
// frame, in the scene the loader builds from the sample's description.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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

TEST(SampleGame, TheHeroDriftsAndTurnsByItsScript) {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/samples/demo/game.txt");
  ASSERT_TRUE(in);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  gamedata::Game game;
  std::string error;
  ASSERT_TRUE(
      gamedata::ParseDescription(text, std::string(ORV_SOURCE_DIR) + "/samples/demo", game, &error))
      << error;
  TempDir dir;
  ASSERT_TRUE(game.Write(dir.path(), &error)) << error;
  platform::NullPlatform p(dir.path());
  Engine e(p);
  InitVarGetterTable(e);
  InitVarSetterTable(e);
  InitCommandTable(e);
  ReadSceneFile(e, "scene.scn");
  e.script.sScene = 1;
  int loaded = 0;
  for (int i = 0; i < 100 && loaded == 0; ++i) loaded = LoadSceneStep(e);
  ASSERT_EQ(loaded, 1);

  const int hero = 1;
  auto var = [&](const char* name) { return GetVar(e, hero, FindVariable(name)); };
  for (int frame = 1; frame <= 10; ++frame) {
    MotionScript(e, hero);
    // The first run resets the hero to its start and sets the velocity, which moves it from
    // the next frame on.
    EXPECT_EQ(var("cXnpos"), 304 + 2 * (frame - 1)) << "frame " << frame;
    EXPECT_EQ(var("cYnpos"), 224 + (frame - 1)) << "frame " << frame;
    EXPECT_EQ(var("dAngle"), frame) << "frame " << frame;
  }
}

}  // namespace
