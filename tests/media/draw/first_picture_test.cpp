/*
 * Starts the engine in a harness with two generated bitmaps, draws a background and three keyed
 * sprites, and samples the last presented frame. The order matters: the shell must reach state 2
 * before objects are loaded, and one more turn after the drawing brings the frame out.
 */
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "media/draw/draw_fixture.h"
#include "media/draw/mo_draw.h"

namespace {

// The player starts on the null platform and a test scene draws a background and a few
// sprites; the presented frame shows them, in 16-bit and in 32-bit colour.
struct StartCase {
  const char* arguments;
  int bits;
};

class FirstPicture : public ::testing::TestWithParam<StartCase> {};

TEST_P(FirstPicture, BackgroundAndSpritesReachTheScreen) {
  std::vector<uint32_t> sky(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) sky[size_t(y) * 640 + x] = y < 240 ? 0x3060C0 : 0x208020;
  std::vector<uint32_t> ball(16 * 16, 0x000000);
  // The corners stay black, the sprite's key colour: (0, 0) has a squared distance of 64 + 64 =
  // 128 from the centre, not below 36.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x - 8) * (x - 8) + (y - 8) * (y - 8) < 36) ball[size_t(y) * 16 + x] = 0xF0F000;
  gamedata::Game game = SettingsOnlyGame(640, 480);
  game.File("back.bmp", MakeBmp24(640, 480, sky)).File("ball.bmp", MakeBmp24(16, 16, ball));
  Harness h(game);
  h.platform().nullWindow().desktop.bitsPerPixel = 32;
  ASSERT_TRUE(h.Start(GetParam().arguments));
  h.Post(platform::WM_ACTIVATEAPP, 1);
  for (int i = 0; i < 5 && h.engine().shell.AppState != 2; ++i) h.Turn();
  // Message boxes are reported first, so their text can explain a state that was not reached.
  for (const auto& b : h.dialog().boxes) ADD_FAILURE() << b.text;
  ASSERT_EQ(h.engine().shell.AppState, 2);
  Engine& e = h.engine();
  ASSERT_EQ(e.draw.BackBuffer->Masks().bitsPerPixel, GetParam().bits);

  int back = moDraw::LoadObject(e, "back.bmp", 2);
  int sprite = moDraw::LoadObject(e, "ball.bmp", 2);
  ASSERT_NE(back, 0);
  ASSERT_NE(sprite, 0);
  moDraw::BltOpaque(e, 0, 0, back, 0, 0, 640, 480);
  for (int i = 0; i < 3; ++i) moDraw::BltKeyed(e, 100 + 40 * i, 200, sprite, 0, 0, 16, 16);
  h.Turn();

  auto& frames = h.platform().nullDisplay().frames;
  ASSERT_FALSE(frames.empty());
  const platform::PresentedFrame& f = frames.back();
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 480);
  // Allows 8 per colour byte, since 16-bit colour keeps only five bits of red and blue: 0xF0
  // becomes 30 of 31, which can read back as 247, 7 too high.
  auto near = [](uint32_t a, uint32_t b) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(int(a >> s & 255) - int(b >> s & 255)) > 8) return false;
    return true;
  };
  EXPECT_TRUE(near(f.At(5, 5), 0x3060C0));
  EXPECT_TRUE(near(f.At(5, 400), 0x208020));
  for (int i = 0; i < 3; ++i) {
    // The middle of the sprite, 8 pixels in, shows the disc; its corner must let the sky through.
    EXPECT_TRUE(near(f.At(108 + 40 * i, 208), 0xF0F000)) << "sprite " << i;
    EXPECT_TRUE(near(f.At(100 + 40 * i, 200), 0x3060C0)) << "key colour of sprite " << i;
  }
  EXPECT_TRUE(h.dialog().boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Start, FirstPicture,
                         ::testing::Values(StartCase{"-wm window", 32},
                                           StartCase{"-wm full -color 16", 16},
                                           StartCase{"-wm full -color 32", 32}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
