// Hit commands in a whole game on the null platform: the loop runs the frames, the update
// passes move the objects and keep their start-of-frame positions, the scripts test for hits.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "script/variables.h"

namespace {

// 0: a ball falling 3 pixels a frame onto 1, a floor whose top is at y = 40; it counts its
// frames in b2 and its landings in b3. 2: a bumper circle the ball passes on its way down,
// counting in its own b3 the frames its circle overlaps the ball's.
const char* const kGame = R"(
record 0 10000 hits
record 0 10100 320
record 0 10110 240

scene 1
  events hits.evt

eventdata hits.evt
  direct 3
  screen 0 0 320 240
  object
    kind sprite
    state active
    MotionType 1
    EventObject 3
    cInitX 0
    cInitY 0
    cHitX2 10
    cHitY2 10
    cHitRan 5
    CentOffX 5
    CentOffY 5
  object
    kind sprite
    state active
    cInitX 0
    cInitY 40
    cHitX2 100
    cHitY2 10
  object
    kind sprite
    state active
    MotionType 3
    EventObject 4
    cInitX 20
    cInitY 20
    cHitRan 11
  object
    script
      CmdAddVar b2 0 100
      CmdSetVar cYadd 0 300
      CmdBlockCollision 1 1 b0 15
      CmdAddVar b3 cRetVal
    end
  object
    script
      CmdHitCircleCheck 0 0
      CmdAddVar b3 cRetVal
    end
end
)";

gamedata::Game BuildGame() {
  gamedata::Game g;
  std::string error;
  EXPECT_TRUE(gamedata::ParseDescription(kGame, ".", g, &error)) << error;
  return g;
}

TEST(HitScene, ABallFallsOntoTheFloorAndStaysOnePixelAboveIt) {
  Harness h(BuildGame());
  ASSERT_TRUE(h.StartRunning("-wm window"));
  Engine& e = h.engine();
  auto var = [&](int object, const char* name) { return GetVar(e, object, FindVariable(name)); };

  int frame = 0;
  for (int turn = 0; turn < 200 && frame < 30; ++turn) {
    h.Turn();
    int now = static_cast<int>(var(0, "b2"));
    if (now == frame) continue;
    frame = now;
    // The ball moves 3 a frame from y = 0 and reaches the floor's tolerance at y = 30, in its
    // 11th frame; from then on every frame ends with its bottom one pixel above the floor.
    if (frame < 11) {
      EXPECT_EQ(var(0, "cYnpos"), 3 * (frame - 1)) << "frame " << frame;
      EXPECT_EQ(var(0, "b3"), 0) << "frame " << frame;
    } else {
      EXPECT_EQ(var(0, "cYnpos"), 29) << "frame " << frame;
      EXPECT_EQ(var(0, "b0"), frame % 2 == 1 ? 4 : 0) << "frame " << frame;
    }
  }
  ASSERT_EQ(frame, 30);
  // It lands again every other frame: on frames 11, 13, ... 29.
  EXPECT_EQ(var(0, "b3"), 10);
  EXPECT_EQ(var(1, "cHitEvt"), 0);  // the ball is object 0
  EXPECT_EQ(var(1, "cHitDir"), 4);  // the floor lay below the ball
  EXPECT_EQ(var(1, "cYnpos"), 40);

  // The bumper's centre (20, 20) lies 15 right of the ball's centre line; the circles (radii
  // 5 and 11) overlap while the ball's centre is less than about 5.6 above or below it: at
  // y + 5 = 17, 20 and 23, in frames 5 to 7.
  EXPECT_EQ(var(2, "b3"), 3);
  EXPECT_EQ(var(2, "cHitEvt"), 0);
}

}  // namespace
