// The real window under SDL's dummy drivers: once the player has opened it, SDL's text input
// (and with it any input method) is off.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine.h"
#include "harness/harness.h"
#include "platform/sdl/test_devices.h"
#include "shell/win_main.h"

namespace {

TEST(SdlTextInput, ThePlayersWindowTakesNoComposedText) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("DISPLAY");
  TempDir dir;
  std::string error;
  ASSERT_TRUE(SettingsOnlyGame(320, 240).Write(dir.path(), &error)) << error;
  {
    auto p = platform::MakeSdlPlatform(dir.path());
    Engine e(*p);
    ASSERT_TRUE(StartProgram(e, "orvane -wm window", "-wm window"));
    EXPECT_FALSE(platform::sdl::TextInputActive());
    ASSERT_NE(RunLoopTurn(e), LoopTurn::Quit);
    EXPECT_FALSE(platform::sdl::TextInputActive());
  }
  platform::sdl::DiscardQueuedEvents();
}

}  // namespace
