// The sample game through the player's own frames: its title, then Z to its game scene,
// whose hero the held arrow key moves inside the update pass, frame after frame, at the pace.
#include <gtest/gtest.h>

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
