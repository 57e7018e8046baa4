#include <gtest/gtest.h>

#include "harness/temp_dir.h"
#include "platform/platform.h"

namespace {

// The real display on SDL's dummy video driver: a window, a renderer and a present.
TEST(SdlDisplay, PresentsIntoTheWindowAndEmulatesModes) {
  TempDir dir;
  auto p = platform::MakeSdlPlatform(dir.path());
  platform::WindowSpec spec;
  spec.clientWidth = 64;
  spec.clientHeight = 48;
  spec.captionUtf8 = "test";
  if (!p->window->Create(spec)) GTEST_SKIP() << "no SDL video driver";
  platform::Display& display = *p->display;
  ASSERT_TRUE(display.Open(false));
  for (auto format : {platform::PixelFormat::Rgb565, platform::PixelFormat::Xrgb8888}) {
    platform::Surface back(32, 24, format);
    back.Fill({0, 0, 32, 24}, back.PixelFromColor(0x0000FF));
    EXPECT_EQ(display.Present(back, {0, 0, 32, 24}, {0, 0, 64, 48}), platform::BlitResult::Ok);
    EXPECT_EQ(display.Present(back, {0, 0, 40, 24}, {0, 0, 64, 48}), platform::BlitResult::Refused);
  }
  EXPECT_FALSE(display.SetMode({640, 480, 15, 60}));
  EXPECT_FALSE(display.SetMode({640, 480, 16, 85}));
  EXPECT_FALSE(display.SetMode({100000, 100000, 32, 0}));
  display.RestoreMode();
  display.Close();
  p->display.reset();
  p->window->Destroy();
}

}  // namespace
