// The sample game through the player's own frames: loaded with its loading screen, then its
// hero moved by its script inside the update pass, frame after frame, at the frame pace.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "harness/harness.h"

namespace {

gamedata::Game SampleGame() {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/samples/demo/game.txt");
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  gamedata::Game game;
  std::string error;
  EXPECT_TRUE(
      gamedata::ParseDescription(text, std::string(ORV_SOURCE_DIR) + "/samples/demo", game, &error))
      << error;
  return game;
}

}  // namespace

TEST(SampleFrames, TheHeroMovesOnceAFrameAtSixtyFramesASecond) {
  Harness h(SampleGame());
  ASSERT_TRUE(h.StartRunning("-wm window", 40));
  Engine& e = h.engine();
  ASSERT_GT(e.objects.Count(), 1);
  const ObjectRecord& hero = *e.objects.At(1);
  uint32_t first = 0;
  for (int frame = 1; frame <= 121; ++frame) {
    h.Turn();
    if (frame == 1) first = e.draw.LastPresentTime;
    ASSERT_FLOAT_EQ(hero.Get(field::cXnpos), 304.0f + 2.0f * float(frame - 1)) << frame;
    ASSERT_FLOAT_EQ(hero.Get(field::cXpos), hero.Get(field::cXnpos)) << frame;
  }
  EXPECT_FLOAT_EQ(hero.Get(field::cXlsadd), 2.0f);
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
