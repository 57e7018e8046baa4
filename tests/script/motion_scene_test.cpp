// Motion commands in a scene the loader builds from game data, at the 4096 angle steps the
// settings ask for: a missile homes in on a target while a satellite circles it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine.h"
#include "gamedata/game.h"
#include "harness/temp_dir.h"
#include "objects/angles.h"
#include "platform/null/null_platform.h"
#include "scene/scene_file.h"
#include "scene/scene_loader.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "shell/settings.h"

namespace {

const char* const kGame = R"(
record 0 10000 homing
record 0 10100 640
record 0 10110 480
record 0 11000 4096
scene 1
  events homing.evt
eventdata homing.evt
  direct 4
  screen 0 0 640 480
  # The target.
  object
    kind sprite
    state active
    cInitX 400
    cInitY 500
    cXnpos 400
    cYnpos 500
  # The missile: aims at the target every frame, notes the direction and places the
  # satellite a quarter turn further round each frame.
  object
    kind sprite
    state active
    MotionType 1
    EventObject 3
    cInitX 100
    cInitY 100
    cXnpos 100
    cYnpos 100
  # The satellite.
  object
    kind sprite
    state active
  object
    script
      CmdAimAtObject 0 500
      CmdDirectionTo4096 0 0 f0
      CmdOrbitNextObject b0 0 2000 0
      CmdAddVar b0 0 102400
    end
end
)";

TEST(MotionScene, MissileHomesInWhileItsSatelliteCircles) {
  gamedata::Game game;
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(kGame, ".", game, &error)) << error;
  TempDir dir;
  ASSERT_TRUE(game.Write(dir.path(), &error)) << error;
  platform::NullPlatform p(dir.path());
  Engine e(p);
  InitVarGetterTable(e);
  InitVarSetterTable(e);
  InitCommandTable(e);
  ReadSceneFile(e, "scene.scn");
  ApplyGlobalSettings(e);
  ASSERT_EQ(e.angles.AngleSteps, 4096);
  BuildAngleTables(e.angles);
  e.script.sScene = 1;
  int loaded = 0;
  for (int i = 0; i < 100 && loaded == 0; ++i) loaded = LoadSceneStep(e);
  ASSERT_EQ(loaded, 1);

  const int missile = 1, satellite = 2;
  auto var = [&](int object, const char* name) { return GetVar(e, object, FindVariable(name)); };
  // The satellite's offset from the missile for each quarter turn.
  const double around[4][2] = {{0, -20}, {20, 0}, {0, 20}, {-20, 0}};
  for (int frame = 1; frame <= 8; ++frame) {
    MotionScript(e, missile);
    // The velocity set by the aim moves the missile from the next frame on: 3 right and 4
    // down a frame, towards a target 300 right and 400 down.
    double x = 100 + 3 * (frame - 1), y = 100 + 4 * (frame - 1);
    EXPECT_FLOAT_EQ(var(missile, "cXnpos"), x) << "frame " << frame;
    EXPECT_FLOAT_EQ(var(missile, "cYnpos"), y) << "frame " << frame;
    EXPECT_FLOAT_EQ(var(missile, "cXadd"), 3) << "frame " << frame;
    EXPECT_FLOAT_EQ(var(missile, "cYadd"), 4) << "frame " << frame;
    // 4096 (pi - atan(3/4)) / 2 pi is 1628.5025, rounded to 1629.
    EXPECT_EQ(var(missile, "f0"), 1629) << "frame " << frame;
    const double* d = around[(frame - 1) % 4];
    EXPECT_NEAR(var(satellite, "cXnpos"), x + d[0], 1e-4) << "frame " << frame;
    EXPECT_NEAR(var(satellite, "cYnpos"), y + d[1], 1e-4) << "frame " << frame;
    EXPECT_EQ(var(satellite, "b0"), ((frame - 1) * 1024) % 4096) << "frame " << frame;
  }
}

}  // namespace
