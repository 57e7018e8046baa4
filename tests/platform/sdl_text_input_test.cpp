// The real window under SDL's dummy drivers: once the player has opened it, SDL's text input
// (and with it any input method) is off.
#include <gtest/gtest.h>

#include "sdl_game.h"

namespace {

TEST(SdlTextInput, ThePlayersWindowTakesNoComposedText) {
  SdlGame game;
  ASSERT_TRUE(game.Start(SettingsOnlyGame(320, 240), "-wm window"));
  EXPECT_FALSE(platform::sdl::TextInputActive());
  ASSERT_TRUE(game.RunToFirstScene());
  EXPECT_FALSE(platform::sdl::TextInputActive());
}

}  // namespace
