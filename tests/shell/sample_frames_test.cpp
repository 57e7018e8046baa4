// The sample game through the player's own frames: its title, then Z to its game scene,
// whose hero the held arrow key moves inside the update pass, frame after frame, at the pace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "harness/harness.h"

TEST(SampleFrames, TheTitleLeadsToTheGameWhoseHeroTheArrowKeysMoveAtSixtyFramesASecond) {
  Harness h(SampleGame());
  ASSERT_TRUE(h.StartRunning("-wm window", 40));
  Engine& e = h.engine();
  ASSERT_EQ(e.script.sScene, 1);
  // Z on the title starts the game scene's loading; its first frame shows the hero still.
  e.script.sKey_Z = 1;
  h.Turn();
  e.script.sKey_Z = 0;
  EXPECT_EQ(e.script.sScene, 2);
  int turns = 0;
  // The game scene has the hero's script as object 20; the title has four objects.
  auto gameRunning = [&] {
    return e.objects.Count() > 20 && e.objects.At(1)->Get(field::cScrCnt) > 0;
  };
  while (turns < 40 && !gameRunning()) {
    h.Turn();
    ++turns;
  }
  ASSERT_LT(turns, 40);
  const ObjectRecord& hero = *e.objects.At(1);
  const float startX = hero.Get(field::cXnpos);
  EXPECT_FLOAT_EQ(startX, 304.0f);
  // Held Right moves the hero 4 pixels a frame from the frame after the first.
  e.script.sKArwR = 1;
  uint32_t first = 0;
  for (int frame = 1; frame <= 121; ++frame) {
    h.Turn();
    if (frame == 1) first = e.draw.LastPresentTime;
    ASSERT_FLOAT_EQ(hero.Get(field::cXnpos), startX + 4.0f * float(frame - 1)) << frame;
    ASSERT_FLOAT_EQ(hero.Get(field::cXpos), hero.Get(field::cXnpos)) << frame;
  }
  // 120 frames of 17, 16, 17 ms: two seconds, measured by the player as 60 a second.
  EXPECT_EQ(e.draw.LastPresentTime - first, 2000u);
  EXPECT_FLOAT_EQ(e.script.sFpsDat, 60.0f);
  EXPECT_EQ(e.script.sRfMode, 0);
  EXPECT_EQ(h.platform().nullDisplay().presents, e.draw.Presents);
  // And Esc closes it.
  h.KeyDown(platform::VK_ESCAPE);
  EXPECT_TRUE(h.RunUntilQuit(5));
  EXPECT_EQ(e.shell.ShutdownDone, 1);
}

// What the game scene shows once its text windows have revealed their texts: white glyphs in
// both windows, the script's shapes in their colours, and the orbs' ring colour.
TEST(SampleFrames, TheGameSceneShowsItsTextWindowsAndShapes) {
  Harness h(SampleGame());
  ASSERT_TRUE(h.StartRunning("-wm window", 40));
  Engine& e = h.engine();
  e.script.sKey_Z = 1;
  h.Turn();
  e.script.sKey_Z = 0;
  for (int turn = 0; turn < 40 && e.objects.Count() <= 20; ++turn) h.Turn();
  ASSERT_GT(e.objects.Count(), 20);
  h.Turns(100);  // the longer text has 62 bytes, one revealed a frame
  const auto& frames = h.platform().nullDisplay().frames;
  ASSERT_FALSE(frames.empty());
  const platform::PresentedFrame& f = frames.back();
  ASSERT_EQ(f.width, 640);

  auto count = [&](int left, int top, int right, int bottom, auto match) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += match(f.At(x, y)) ? 1 : 0;
    return n;
  };
  auto channel = [](uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); };
  auto white = [&](uint32_t rgb) {
    return channel(rgb, 16) > 240 && channel(rgb, 8) > 240 && channel(rgb, 0) > 240;
  };
  // Each window is 592 x 36 at (24, 384) and (24, 424); the texts fill most of their width.
  EXPECT_GT(count(24, 384, 616, 420, white), 500);
  EXPECT_GT(count(24, 424, 616, 460, white), 500);
  // Nothing white between them or above the first.
  EXPECT_EQ(count(24, 370, 616, 384, white), 0);

  // The box outline and its diagonals in (255, 200, 60), the filled box in (60, 200, 255),
  // at 16 bits a pixel.
  auto near = [&](uint32_t rgb, int r, int g, int b) {
    return std::abs(channel(rgb, 16) - r) < 12 && std::abs(channel(rgb, 8) - g) < 12 &&
           std::abs(channel(rgb, 0) - b) < 12;
  };
  EXPECT_TRUE(near(f.At(30, 320), 255, 200, 60)) << std::hex << f.At(30, 320);
  EXPECT_TRUE(near(f.At(80, 290), 255, 200, 60)) << std::hex << f.At(80, 290);
  EXPECT_TRUE(near(f.At(80, 325), 255, 200, 60)) << std::hex << f.At(80, 325);  // the cross
  EXPECT_TRUE(near(f.At(320, 320), 60, 200, 255)) << std::hex << f.At(320, 320);
  // The ellipse touches the middle of its box's left and top edges.
  EXPECT_TRUE(near(f.At(160, 325), 255, 200, 60)) << std::hex << f.At(160, 325);
  EXPECT_TRUE(near(f.At(210, 290), 255, 200, 60)) << std::hex << f.At(210, 290);
}
