// A joystick made in software drives the player's joystick variables through the real input
// layer, the event queue and the running frame, under SDL's dummy drivers.
#include <gtest/gtest.h>

#include "script/variables.h"
#include "sdl_game.h"

namespace {

namespace sdl = platform::sdl;

TEST(SdlJoystickGame, AxesAndButtonsReachTheScriptVariables) {
  SdlGame game;
  sdl::VirtualJoystick pad(8, 12, 1);
  if (!pad.ok()) GTEST_SKIP() << "SDL cannot attach a virtual joystick here";
  ASSERT_TRUE(game.Start(SettingsOnlyGame(320, 240), "-wm window"));
  ASSERT_TRUE(game.RunToFirstScene());
  Engine& e = game.engine();
  ASSERT_GE(e.input.JoystickCount, 1);

  auto var = [&](const char* name) { return GetVar(e, 0, FindVariable(name)); };
  struct Step {
    const char* what;
    int axis;  // -1: button 0
    int value;
    double right, left, button1;
  } steps[] = {
      {"40 % right reads as centred", 0, 13107, 0, 0, 0},
      {"full right", 0, 32767, 1, 0, 0},
      {"full left", 0, -32768, 0, 1, 0},
      {"centred again", 0, 0, 0, 0, 0},
      {"button 1 down", -1, 1, 0, 0, 1},
      {"button 1 up", -1, 0, 0, 0, 0},
  };
  for (const auto& s : steps) {
    if (s.axis >= 0)
      pad.SetAxis(s.axis, static_cast<int16_t>(s.value));
    else
      pad.SetButton(0, s.value != 0);
    sdl::VirtualJoystick::Update();
    ASSERT_NE(RunLoopTurn(e), LoopTurn::Quit) << s.what;
    EXPECT_EQ(var("sJ1_R"), s.right) << s.what;
    EXPECT_EQ(var("sJ1_L"), s.left) << s.what;
    EXPECT_EQ(var("sJ1_B1"), s.button1) << s.what;
  }
  // Full deflection reads 1000 on the axis itself.
  pad.SetAxis(0, 32767);
  sdl::VirtualJoystick::Update();
  RunLoopTurn(e);
  EXPECT_EQ(e.input.JoystickStates[1].Axes[0], 1000);
}

}  // namespace
