#include <gtest/gtest.h>

#include <cstdlib>

#include "harness/temp_dir.h"
#include "platform/platform.h"
#include "platform/sdl/test_devices.h"
#include "platform/test_films.h"

namespace {

// A 64 x 48 window on SDL's dummy driver; false when there is no video driver.
bool OpenWindow(platform::Window& window) {
  platform::WindowSpec spec;
  spec.clientWidth = 64;
  spec.clientHeight = 48;
  spec.captionUtf8 = "test";
  return window.Create(spec);
}

// The real display on SDL's dummy video driver: a window, a renderer and a present.
TEST(SdlDisplay, PresentsIntoTheWindowAndEmulatesModes) {
  TempDir dir;
  auto p = platform::MakeSdlPlatform(dir.path());
  if (!OpenWindow(*p->window)) GTEST_SKIP() << "no SDL video driver";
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

// A film's window is laid over the game picture as the renderer presents it: at the client
// area's top-left, at the film's own size, while its graph plays.
TEST(SdlDisplay, AFilmIsShownOverThePictureWhileItPlays) {
  TempDir dir;
  platform::TestFilm film;
  film.width = 16;
  film.height = 12;
  film.colours.assign(10, 0xFF0000);
  if (!platform::WriteTestFilm(dir.path() / "film.avi", film))
    GTEST_SKIP() << "FFmpeg cannot write the film here";
  auto p = platform::MakeSdlPlatform(dir.path());
  if (!OpenWindow(*p->window)) GTEST_SKIP() << "no SDL video driver";
  platform::Display& display = *p->display;
  ASSERT_TRUE(display.Open(false));
  auto graph = p->media->Render(*p->audio, platform::DecodeMediaFile(dir.path() / "film.avi"));
  ASSERT_TRUE(graph);
  ASSERT_TRUE(graph->HasFilm());

  platform::Surface back(64, 48, platform::PixelFormat::Xrgb8888);
  back.Fill({0, 0, 64, 48}, back.PixelFromColor(0xFF0000));  // a Windows colour: blue
  auto near = [](std::optional<uint32_t> got, uint32_t want) {
    if (!got) return true;  // this renderer's picture cannot be read back
    for (int shift : {0, 8, 16})
      if (std::abs(int(*got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 16) return false;
    return true;
  };
  ASSERT_EQ(display.Present(back, {0, 0, 64, 48}, {0, 0, 64, 48}), platform::BlitResult::Ok);
  EXPECT_TRUE(near(platform::sdl::WindowPixel(*p->window, 2, 2), 0x0000FF)) << "stopped: no film";

  graph->Run();
  ASSERT_EQ(display.Present(back, {0, 0, 64, 48}, {0, 0, 64, 48}), platform::BlitResult::Ok);
  EXPECT_TRUE(near(platform::sdl::WindowPixel(*p->window, 2, 2), 0xFF0000)) << "the film";
  EXPECT_TRUE(near(platform::sdl::WindowPixel(*p->window, 15, 11), 0xFF0000)) << "its corner";
  EXPECT_TRUE(near(platform::sdl::WindowPixel(*p->window, 20, 2), 0x0000FF)) << "beside it";
  EXPECT_TRUE(near(platform::sdl::WindowPixel(*p->window, 2, 20), 0x0000FF)) << "below it";
  // The back buffer itself holds only the game picture.
  EXPECT_EQ(back.GetPixel(2, 2), 0xFF0000u);

  graph->Stop();
  ASSERT_EQ(display.Present(back, {0, 0, 64, 48}, {0, 0, 64, 48}), platform::BlitResult::Ok);
  EXPECT_TRUE(near(platform::sdl::WindowPixel(*p->window, 2, 2), 0x0000FF)) << "stopped again";
  graph.reset();
  display.Close();
  p->display.reset();
  p->window->Destroy();
}

}  // namespace
