// A map layer and a camera in a scene the loader builds from game data, through the whole
// player: the ground scrolls left under its script while the camera draws a sprite over it.
#include <gtest/gtest.h>

#include "common/numeric.h"
#include "harness/harness.h"

namespace {

const char* const kGame = R"(
record 0 10000 tiles
record 0 10100 64
record 0 10110 48
scene 1
  image sheet.bmp
  image hero.bmp
  map ground.map
  events tiles.evt
bitmap sheet.bmp 32 16 255 0 0
bitmap hero.bmp 8 8 0 0 255
mapfile ground.map 4 3
  cellsize 16
  sheet 0 2
  outside 0
  row 0 0 0 0
  row 0 0 0 0
  row 1 1 1 1
end
eventdata tiles.evt
  direct 2
  camera 2 1
  screen 0 0 64 48
  # The ground: scrolled 2 pixels a frame by its script.
  object
    kind maplayer
    state active
    MotionType 1
    EventObject 3
    b0 0
  # The camera of layer 0, at rest.
  object
    kind camera
    state active
    MotionType 11
    dLayer 0
    dZoom 100
  # The hero, on layer 0, standing on the ground.
  object
    kind sprite
    state active
    MotionType 11
    dLayer 0
    dBMPID 1
    cXnpos 8
    cYnpos 28
    dDrawX2 8
    dDrawY2 8
  object
    script
      CmdSetVar cXadd 0 200
    end
end
)";

gamedata::Game TileGame() {
  gamedata::Game game;
  std::string error;
  EXPECT_TRUE(gamedata::ParseDescription(kGame, ".", game, &error)) << error;
  return game;
}

}  // namespace

TEST(MapScene, TheGroundScrollsUnderItsScriptAndTheCameraDrawsTheHeroOverIt) {
  Harness h(TileGame());
  ASSERT_TRUE(h.StartRunning("-wm window", 40));
  Engine& e = h.engine();
  ASSERT_EQ(e.scene.MapTable.size(), 1u);
  constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0;
  for (int frame = 0; frame < 6; ++frame) {
    h.Turn();
    const auto& frames = h.platform().nullDisplay().frames;
    ASSERT_FALSE(frames.empty());
    const platform::PresentedFrame& f = frames.back();
    ASSERT_EQ(f.width, 64);
    int scroll = TruncToInt(e.objects.At(0)->Get(field::cXnpos));
    SCOPED_TRACE(testing::Message() << "frame " << frame << ", scroll " << scroll);
    // The ground row ends where the map does; above it and past its end is background.
    EXPECT_EQ(f.At(0, 40), kRed);
    EXPECT_EQ(f.At(63 - scroll, 47), kRed);
    if (scroll > 0) {
      EXPECT_EQ(f.At(64 - scroll, 40), kBlack);
    }
    EXPECT_EQ(f.At(40, 10), kBlack);
    // The hero stands over the ground: drawn after it.
    EXPECT_EQ(f.At(10, 30), kBlue);
    EXPECT_EQ(f.At(10, 34), kBlue);
    EXPECT_EQ(f.At(10, 36), kRed);
  }
  EXPECT_GT(e.objects.At(0)->Get(field::cXnpos), 0);
}
