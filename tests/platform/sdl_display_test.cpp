#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness/sdl_test_devices.h"
#include "harness/temp_dir.h"
#include "harness/test_films.h"
#include "platform/platform.h"
#include "platform/sdl/rgb565_expand.h"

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
  MemoryBudget budget;
  auto graph =
      p->media->Render(*p->audio, platform::OpenMediaFile(dir.path() / "film.avi"), budget);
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
  // A 16-bit back buffer, widened on its way, lies under the film just the same.
  platform::Surface back16(64, 48, platform::PixelFormat::Rgb565);
  back16.Fill({0, 0, 64, 48}, back16.PixelFromColor(0xFF0000));
  ASSERT_EQ(display.Present(back16, {0, 0, 64, 48}, {0, 0, 64, 48}), platform::BlitResult::Ok);
  EXPECT_TRUE(near(platform::sdl::WindowPixel(*p->window, 2, 2), 0xFF0000)) << "16 bits: the film";
  EXPECT_TRUE(near(platform::sdl::WindowPixel(*p->window, 20, 2), 0x0000FF)) << "16 bits: beside";

  graph->Stop();
  ASSERT_EQ(display.Present(back, {0, 0, 64, 48}, {0, 0, 64, 48}), platform::BlitResult::Ok);
  EXPECT_TRUE(near(platform::sdl::WindowPixel(*p->window, 2, 2), 0x0000FF)) << "stopped again";
  graph.reset();
  display.Close();
  p->display.reset();
  p->window->Destroy();
}

// A 256 x 256 16-bit back buffer holding every 565 value once, row by row.
platform::Surface EveryRgb565() {
  platform::Surface back(256, 256, platform::PixelFormat::Rgb565);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) back.SetRawPixel(x, y, uint32_t(y * 256 + x));
  return back;
}

// A 16-bit back buffer shows in the window exactly as it did when SDL converted the 565
// pixels itself: unscaled, scaled, as a dirty rectangle, partly off the window and under an
// emulated mode, every 565 value.
TEST(SdlDisplay, A16BitPresentShowsThePixelsSdlsOwnConversionShowed) {
  struct Case {
    const char* name;
    int windowWidth, windowHeight;
    int modeWidth, modeHeight;  // 0: no mode set
    platform::Rect src, dest;
  };
  const platform::Rect whole{0, 0, 256, 256};
  const Case cases[] = {
      {"whole, unscaled", 256, 256, 0, 0, whole, whole},
      {"dirty rectangle, unscaled", 256, 256, 0, 0, {13, 7, 141, 200}, {13, 7, 141, 200}},
      {"moved, unscaled", 300, 280, 0, 0, whole, {20, 10, 276, 266}},
      {"partly off the window, unscaled", 256, 256, 0, 0, whole, {-40, -30, 216, 226}},
      {"doubled", 512, 512, 0, 0, whole, {0, 0, 512, 512}},
      {"stretched unevenly", 400, 300, 0, 0, whole, {0, 0, 400, 300}},
      {"shrunk", 200, 160, 0, 0, whole, {0, 0, 200, 160}},
      {"dirty rectangle, doubled", 512, 512, 0, 0, {13, 7, 141, 200}, {26, 14, 282, 400}},
      {"scaled, partly off the window", 400, 400, 0, 0, whole, {-50, -20, 350, 380}},
      {"scaled, one pixel past the edge", 400, 300, 0, 0, whole, {0, 0, 401, 300}},
      {"a mode the window's size", 256, 256, 256, 256, whole, whole},
      {"a mode scaled up to the window", 640, 400, 256, 256, whole, whole},
      {"a mode scaled down to the window", 200, 200, 256, 256, whole, whole},
      {"a dirty rectangle under a scaled mode",
       512,
       512,
       256,
       256,
       {5, 9, 77, 250},
       {5, 9, 77, 250}},
      {"partly off the window under a scaled mode",
       512,
       512,
       256,
       256,
       whole,
       {-10, -10, 246, 246}},
  };
  const platform::Surface back = EveryRgb565();
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = platform::MakeSdlPlatform(dir.path());
    platform::WindowSpec spec;
    spec.clientWidth = c.windowWidth;
    spec.clientHeight = c.windowHeight;
    spec.captionUtf8 = "test";
    if (!p->window->Create(spec)) GTEST_SKIP() << "no SDL video driver";
    platform::Display& display = *p->display;
    ASSERT_TRUE(display.Open(false));
    if (c.modeWidth) {
      ASSERT_TRUE(display.SetMode({c.modeWidth, c.modeHeight, 16, 60}));
    }
    // Twice: the second present reuses the texture the first made.
    for (int round = 0; round < 2; ++round)
      ASSERT_EQ(display.Present(back, c.src, c.dest), platform::BlitResult::Ok);
    const auto got = platform::sdl::WindowPixels(*p->window);
    display.Close();
    p->display.reset();
    p->window->Destroy();
    const auto want = platform::sdl::PresentAsSdlConverts(
        back, {c.windowWidth, c.windowHeight, c.modeWidth, c.modeHeight, c.src, c.dest});
    if (!got || !want) GTEST_SKIP() << "this renderer's picture cannot be read back";
    ASSERT_EQ(got->size(), want->size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < got->size(); ++i) {
      if ((*got)[i] != (*want)[i] && differ++ == 0) first = i;
    }
    EXPECT_EQ(differ, 0u) << "first at (" << first % size_t(c.windowWidth) << ", "
                          << first / size_t(c.windowWidth) << "): " << std::hex << (*got)[first]
                          << " instead of " << (*want)[first];
  }
}

// Both vector loops widen every pixel as the one-pixel form does, whatever the row's length
// and its start's alignment, and both forms reach full scale where SDL's do.
TEST(SdlDisplay, Rgb565RowsWidenAsSinglePixelsDo) {
  using platform::sdl::ExpandRgb565;
  using platform::sdl::Rgb565Expansion;
  std::vector<uint16_t> src(65536 + 16);
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint16_t(i * 40503u);
  std::vector<uint32_t> dst(src.size() + 16);
  const bool wide =
      platform::sdl::ExpandRgb565Row256(src.data(), dst.data(), 1, Rgb565Expansion::Split);
  for (int width : {128, 256}) {
    if (width == 256 && !wide) continue;  // no AVX2 here
    for (auto how : {Rgb565Expansion::Split, Rgb565Expansion::Whole})
      for (size_t start = 0; start < 8; ++start)
        for (size_t count : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(23),
                             size_t(40), size_t(65536)}) {
          std::fill(dst.begin(), dst.end(), 0x12345678u);
          if (width == 128)
            platform::sdl::ExpandRgb565Row128(src.data() + start, dst.data() + 1, count, how);
          else
            platform::sdl::ExpandRgb565Row256(src.data() + start, dst.data() + 1, count, how);
          EXPECT_EQ(dst[0], 0x12345678u);
          EXPECT_EQ(dst[count + 1], 0x12345678u) << "written past the row";
          size_t differ = 0;
          for (size_t i = 0; i < count; ++i)
            differ += dst[i + 1] != ExpandRgb565(src[start + i], how);
          EXPECT_EQ(differ, 0u) << width << " bits, start " << start << ", count " << count;
        }
  }
  // White, full green and the darkest step of each channel.
  EXPECT_EQ(ExpandRgb565(0xFFFF, Rgb565Expansion::Split), 0xFFFFFEFFu);
  EXPECT_EQ(ExpandRgb565(0xFFFF, Rgb565Expansion::Whole), 0xFFFFFFFFu);
  EXPECT_EQ(ExpandRgb565(0x07E0, Rgb565Expansion::Split), 0xFF00FE00u);
  EXPECT_EQ(ExpandRgb565(0x0821, Rgb565Expansion::Whole), 0xFF080408u);
  EXPECT_EQ(ExpandRgb565(0x0000, Rgb565Expansion::Whole), 0xFF000000u);
}

}  // namespace
