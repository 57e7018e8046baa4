#include <gtest/gtest.h>

#include <filesystem>

#include "harness/harness.h"
#include "shell/shutdown.h"

TEST(Relaunch, CommandLinesCarryTheOptionsOver) {
  struct Case {
    const char* args;
    int desktopBits;
    int mode, colour;
    float snd, aud;
    const char* want;
  } cases[] = {
      // Alt+Enter from full screen without options: a window with the desktop's depth.
      {"-wm full", 16, 2, 1, 0.9f, 0.9f, "orvane -reload -wm window -color 16 -vs 90 -va 90"},
      {"-wm full", 32, 2, 2, 0.9f, 0.9f, "orvane -reload -wm window -color 32 -vs 90 -va 90"},
      // Alt+Enter from a doubled window with "-vs 50".
      {"-wm w2 -vs 50", 32, 1, 0, 0.5f, 0.9f, "orvane -reload -wm full -vs 50 -va 90"},
      {"-wm w3 -nostop -ws novsync", 32, 0, 0, 1.0f, 0.9f,
       "orvane -reload -wm w3 -ws novsync -nostop -va 90"},
      {"-wm window -color 32", 32, 9, 0, 0.905f, 0.896f,
       "orvane -reload -wm full -color 32 -vs 90 -va 90"},
  };
  for (const auto& c : cases) {
    Harness h(SettingsOnlyGame());
    h.window().desktop = {4000, 3000, c.desktopBits};
    ASSERT_TRUE(h.Start(c.args));
    h.engine().script.sSndVol = c.snd;
    h.engine().script.sAudVol = c.aud;
    EXPECT_EQ(BuildRelaunchCommandLine(h.engine(), c.mode, c.colour), c.want) << c.args;
  }
}

TEST(Relaunch, NothingHappensWhenTheTemporaryStateCannotBeWritten) {
  Harness h(SettingsOnlyGame());
  // A folder of that name, with something in it, cannot be replaced by the file.
  std::filesystem::create_directories(h.folder() / "orvtemp.bin" / "kept");
  ASSERT_TRUE(h.StartRunning("-wm window"));
  h.KeyDown(platform::VK_RETURN, true);
  h.Turns(3);
  EXPECT_TRUE(h.platform().nullProcess().relaunches.empty());
  EXPECT_EQ(h.engine().shell.ShutdownDone, 0);
  EXPECT_TRUE(h.window().Exists());
  EXPECT_EQ(h.engine().shell.TempSaved, 0);
  EXPECT_TRUE(std::filesystem::is_directory(h.folder() / "orvtemp.bin" / "kept"));
}
