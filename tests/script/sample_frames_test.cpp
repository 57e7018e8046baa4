// The sample game run headless through the whole player: its hero moves by its script's
// velocity every frame.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "harness/harness.h"
#include "script/variables.h"

namespace {

// Loads the sample from its description, starts the player in a window and reads the hero's
// position after each turn, with the test's clock setting the pace.
TEST(SampleGameFrames, TheHeroMovesTwoPixelsAFrame) {
  std::ifstream in(std::string(ORV_SOURCE_DIR) + "/samples/demo/game.txt");
  ASSERT_TRUE(in);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  gamedata::Game game;
  std::string error;
  ASSERT_TRUE(
      gamedata::ParseDescription(text, std::string(ORV_SOURCE_DIR) + "/samples/demo", game, &error))
      << error;
  Harness h(game);
  bool running = h.StartRunning("-wm window", 200);
  // Dialog texts are reported before the assertion, so a failed start also shows its message.
  for (auto& b : h.dialog().boxes) ADD_FAILURE() << b.text;
  ASSERT_TRUE(running) << "quit " << h.engine().shell.QuitFlag;
  Engine& e = h.engine();
  // Turns run until the scene change is done and objects exist, at most 50.
  for (int i = 0; i < 50 && (e.shell.SceneChangePending || e.objects.Count() == 0); ++i) h.Turn();
  ASSERT_GT(e.objects.Count(), 1);
  std::vector<double> xs;
  for (int frame = 0; frame < 10; ++frame) {
    h.clock().Advance(17);
    h.Turn();
    xs.push_back(GetVar(e, 1, FindVariable("cXnpos")));
  }
  // The first difference is left out, so eight steps are compared, from frame 2 to frame 9.
  for (size_t k = 2; k < xs.size(); ++k) EXPECT_EQ(xs[k] - xs[k - 1], 2.0) << "frame " << k;
  EXPECT_EQ(GetVar(e, 1, FindVariable("dAngle")), 10);
}

}  // namespace
