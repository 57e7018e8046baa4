// The real platform under SDL's dummy drivers: it must start, open its window, hand over the
// creation messages and close again without a display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "harness/temp_dir.h"
#include "platform/platform.h"
#include "platform/sdl/relaunch.h"

TEST(SdlPlatform, OpensAWindowAndDeliversItsCreationMessagesHeadless) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("DISPLAY");
  TempDir dir;
  auto p = platform::MakeSdlPlatform(dir.path());
  platform::DesktopInfo desktop = p->window->Desktop();
  EXPECT_GT(desktop.width, 0);
  EXPECT_GT(desktop.height, 0);

  platform::WindowSpec spec;
  spec.clientWidth = 320;
  spec.clientHeight = 240;
  spec.captionUtf8 = "Orvane v2.4.2";
  ASSERT_TRUE(p->window->Create(spec));
  EXPECT_TRUE(p->window->Exists());
  std::vector<uint32_t> seen;
  platform::Msg m;
  while (p->window->PeekMessage(m)) seen.push_back(m.message);
  EXPECT_NE(std::find(seen.begin(), seen.end(), platform::WM_ACTIVATEAPP), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), platform::WM_SIZE), seen.end());

  p->window->PostQuitMessage(0);
  ASSERT_TRUE(p->window->PeekMessage(m));
  EXPECT_EQ(m.message, platform::WM_QUIT);

  // No display can show a box: the answer is the default one, at once.
  EXPECT_EQ(p->dialog->Show("caption", "text", platform::BoxKind::YesNoQuestion),
            platform::BoxAnswer::Yes);
  p->window->Destroy();
  EXPECT_FALSE(p->window->Exists());

  uint32_t t0 = p->clock->Now();
  p->clock->Sleep(2);
  EXPECT_GE(platform::Elapsed(p->clock->Now(), t0), 2u);
  EXPECT_EQ(p->library->Open("no-such-library.dll"), nullptr);
}

TEST(SdlPlatform, RelaunchWordsKeepQuotedPaths) {
  EXPECT_EQ(platform::sdl::SplitCommandLine("\"/opt/my games/orvane\" -reload -wm full"),
            (std::vector<std::string>{"/opt/my games/orvane", "-reload", "-wm", "full"}));
  EXPECT_EQ(platform::sdl::SplitCommandLine("orvane  -vs 90"),
            (std::vector<std::string>{"orvane", "-vs", "90"}));
}
