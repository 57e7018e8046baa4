/*
 * Drives the motion routines directly on small worlds of object records and checks the fields they
 * leave behind. A routine gets the engine and an object number, reads the record and writes
 * position, frame, state and frame counter back to it. The counter decides the path: at 0 the
 * object restarts from its initial fields before it moves, and afterwards it only continues. Tests
 * that want to see a velocity or skip the restart must therefore set their fields after the first
 * call or preset the counter. Angle tests must choose the number of steps before the tables are
 * built.
 */
#include "objects/motion.h"

#include <gtest/gtest.h>

#include "motion_fixture.h"
#include "objects/angle_motion.h"
#include "objects/motion_seams.h"
#include "objects/routes.h"

namespace {

constexpr int kSprite = 1;
constexpr int kRoute = 2;
constexpr int kDefinition = 3;

// An active sprite at its initial place (10, 20) that has not run yet, with a route that
// heads right at speed 1 and a two-frame sheet animation (frames 0 and 1).
struct MoverWorld : MotionWorld {
  // The world is zeroed, so fields not set here are 0, among them the frame counter that makes the
  // first call a restart.
  MoverWorld() : MotionWorld(4) {
    ObjectRecord& r = at(kRoute);
    r.SetKind(kKindPath);
    // The field holds a whole word, so the speed is stored as the bit pattern of the float and not
    // as the integer 1.
    r.Set(field::PathInitialSpeed, FloatBits(1.0f));
    r.SetPoint(0, {kPathWaypoint, 0, 1000, 0});
    // The second bound is the last frame, 1; the first stays 0. The animation therefore runs 0, 1
    // and wraps to 0.
    at(kDefinition).SetWordAt(field::kAnimBound0 + 4, 1);
    ObjectRecord& s = sprite();
    s.SetKind(kKindSprite);
    s.SetState(kStateActive);
    s.Set(field::cInitX, 10);
    s.Set(field::cInitY, 20);
    s.Set(field::cPthEvt, kRoute);
    s.Set(field::SheetAnim, kDefinition);
    s.Set(field::SheetColumns, 2);
    s.Set(field::CellWidth, 8);
    s.Set(field::CellHeight, 8);
  }
  ObjectRecord& sprite() { return at(kSprite); }
  float X() { return sprite().Get(field::cXnpos); }
  float Y() { return sprite().Get(field::cYnpos); }
};

}  // namespace

TEST(MotionTable, PausedTypesDoNothing) {
  MotionRoutineTable t{};
  FillMotionTypeTable(t);
  EXPECT_EQ(t[0], &MotionRoute);
  EXPECT_EQ(t[2], &MotionFollowMouse);
  EXPECT_EQ(t[6], &MotionAnimateOnce);
  EXPECT_EQ(t[8], &MotionAnimateLoop);
  EXPECT_EQ(t[10], &MotionFollowParent);
  for (int paused : {4, 5, 7, 9, 11}) EXPECT_EQ(t[paused], &DoNothing) << paused;
  // No slot may be null, so paused types get a routine that does nothing instead of an empty
  // entry.
  for (MotionRoutine r : t) EXPECT_NE(r, nullptr);
}

TEST(MotionRoute, TheFirstFrameRestartsThenFollows) {
  MoverWorld w;
  // The position and the velocity are deliberately wrong. The restart has to replace 500 with 10
  // and clear the 7, or the result would not be 11.
  w.sprite().Set(field::cXnpos, 500.0f);
  w.sprite().Set(field::cXadd, 7.0f);
  MotionRoute(w.e, kSprite);
  EXPECT_EQ(w.X(), 11.0f);  // back at 10, one step along the route, no velocity
  // The restart sets the counter to 1 and the same call counts the frame, giving 2. Once stopped,
  // the object neither moves nor counts.
  EXPECT_EQ(w.sprite().Get(field::cScrCnt), 2);
  w.sprite().SetState(kStateStopped);
  MotionRoute(w.e, kSprite);
  EXPECT_EQ(w.X(), 11.0f);
  EXPECT_EQ(w.sprite().Get(field::cScrCnt), 2);
}

TEST(MotionAnimate, WithoutASheetAnimationNothingMoves) {
  for (MotionRoutine routine : {&MotionAnimateOnce, &MotionAnimateLoop}) {
    MoverWorld w;
    w.sprite().Set(field::SheetAnim, 0);
    w.sprite().Set(field::cXnpos, 3.0f);
    w.sprite().Set(field::cXadd, 7.0f);
    // A copy of the whole record, so that a change to any byte is caught and not only one to the
    // position.
    ObjectRecord before = w.sprite();
    routine(w.e, kSprite);
    EXPECT_EQ(w.sprite().bytes, before.bytes);
  }
}

TEST(MotionAnimate, RouteVelocityAndFrames) {
  MoverWorld w;
  MotionAnimateLoop(w.e, kSprite);  // the restart clears the velocity
  // Set after the first call, since the restart would have cleared it. Two route steps take x from
  // 10 to 12, while the velocity acts in the second call only and takes y from 20 to 22.
  w.sprite().Set(field::cYadd, 2.0f);
  MotionAnimateLoop(w.e, kSprite);
  EXPECT_EQ(w.X(), 12.0f);
  EXPECT_EQ(w.Y(), 22.0f);
  EXPECT_EQ(w.sprite().Get(field::cNowFrm), 0);  // 0 -> 1 -> wrapped to 0
  EXPECT_EQ(w.sprite().Get(field::dDrawX1), 0);
  EXPECT_EQ(w.sprite().State(), kStateActive);
}

TEST(MotionAnimate, OnceStopsWhenTheAnimationWraps) {
  MoverWorld w;
  MotionAnimateOnce(w.e, kSprite);
  EXPECT_EQ(w.sprite().Get(field::cNowFrm), 1);
  EXPECT_EQ(w.sprite().State(), kStateActive);
  // The frame would go from 1 to 2, past the last bound. It wraps to 0, and this wrap is what
  // stops the object.
  MotionAnimateOnce(w.e, kSprite);
  EXPECT_EQ(w.sprite().State(), kStateStopped);
  EXPECT_EQ(w.sprite().Get(field::cNowFrm), 0);
}

TEST(MotionFollowMouse, PlacesTheCursorOnceThenFollowsIt) {
  MoverWorld w;
  w.e.shell.ClientOriginX = 100;
  w.e.shell.ClientOriginY = 200;
  w.e.shell.MouseX = 33;
  w.e.shell.MouseY = 44;
  MotionFollowMouse(w.e, kSprite);
  // The cursor goes to the client origin plus the initial place: 100 + 10 and 200 + 20. The object
  // itself takes the mouse position stored in the shell, which moving the cursor does not change
  // here.
  EXPECT_EQ(w.window().cursor.x, 110);
  EXPECT_EQ(w.window().cursor.y, 220);
  EXPECT_EQ(w.X(), 33.0f);
  EXPECT_EQ(w.Y(), 44.0f);
  EXPECT_EQ(w.sprite().Get(field::cNowFrm), 1);

  // Cleared so that a second placement would be seen; the cursor must stay where it is after the
  // first frame.
  w.window().cursor = {0, 0};
  w.e.shell.MouseX = 50;
  MotionFollowMouse(w.e, kSprite);
  EXPECT_EQ(w.window().cursor.x, 0);
  EXPECT_EQ(w.X(), 50.0f);
}

TEST(MotionFollowMouse, AStoppedObjectFollowsButDoesNotCount) {
  MoverWorld w;
  w.sprite().SetState(kStateStopped);
  w.e.shell.MouseX = 5;
  MotionFollowMouse(w.e, kSprite);
  MotionFollowMouse(w.e, kSprite);
  EXPECT_EQ(w.X(), 5.0f);
  // The restart leaves 1 and neither call adds to it, because the object is stopped; the position
  // still follows the mouse.
  EXPECT_EQ(w.sprite().Get(field::cScrCnt), 1);
  EXPECT_EQ(w.sprite().Get(field::cNowFrm), 0);
}

TEST(MotionFollowParent, ShowsOnlyOnTheParentsFrame) {
  struct Case {
    const char* name;
    int32_t parentState;
    int16_t parentFrame;
    int32_t state;
  };
  const Case cases[] = {
      {"active on the frame", kStateActive, 4, kStateActive},
      {"active on another frame", kStateActive, 3, kStateStopped},
      {"stopped on the frame", kStateStopped, 4, kStateStopped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionWorld w(4);
    ObjectRecord& parent = w.at(1);
    parent.SetState(c.parentState);
    parent.Set(field::cXnpos, 100.0f);
    parent.Set(field::cYnpos, 50.0f);
    parent.Set(field::cNowFrm, c.parentFrame);
    ObjectRecord& child = w.at(3);
    child.SetKind(kKindSprite);
    // The parent is given relative to the child: 3 - 2 = object 1.
    child.Set(field::cParent, -2);
    child.Set(field::cInitX, 5);
    child.Set(field::cInitY, -5);
    child.Set(field::ParentFrame, 4);
    // A counter other than 0 keeps the first call from being a restart.
    child.Set(field::cScrCnt, 1);
    MotionFollowParent(w.e, 3);
    // The child is placed at the parent's position plus its own initial place, 100 + 5 and 50 - 5,
    // even in the cases where it ends up stopped.
    EXPECT_EQ(child.Get(field::cXnpos), 105.0f);
    EXPECT_EQ(child.Get(field::cYnpos), 45.0f);
    EXPECT_EQ(child.State(), c.state);
    EXPECT_EQ(child.Get(field::cScrCnt), c.state == kStateActive ? 2 : 1);
  }
}

TEST(MotionFollowParent, AParentOutsideTheTableChangesNothing) {
  // From child 3 these give the child itself, -1, 5 (past the scratch record at 4) and two sums
  // far out of range. 3 + INT32_MAX does not fit in 32 bits.
  for (int32_t offset : {0, -4, 2, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(offset);
    MotionWorld w(4);
    ObjectRecord& child = w.at(3);
    child.SetState(kStateActive);
    child.Set(field::cParent, offset);
    child.Set(field::cXnpos, 9.0f);
    ObjectRecord before = child;
    MotionFollowParent(w.e, 3);
    EXPECT_EQ(child.bytes, before.bytes);
  }
}

TEST(AngleToObject, AimingUpRightAndDown) {
  // Angles start at up and grow clockwise, with a full turn equal to the step count. The point
  // (-1, -1000) lies about 0.04 of a step before a full turn, and the result has to be 0, not 255
  // or 256.
  struct Case {
    const char* name;
    int32_t steps;
    float tx, ty;
    int32_t angle;
  };
  const Case cases[] = {
      {"up", 256, 0, -50, 0},
      {"right", 256, 50, 0, 64},
      {"down", 256, 0, 50, 128},
      {"left", 256, -50, 0, 192},
      {"down, 4096", 4096, 0, 50, 2048},
      {"up-left", 256, -10, -10, 224},
      {"nearly up, left", 256, -1, -1000, 0},
      {"on the same centre: atan2(+0, -0), a half turn", 256, 0, 0, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionWorld w(3);
    ASSERT_TRUE(SetAngleSteps(w.e.angles, c.steps));
    // Both objects get the same centre offset, so it cancels out and the target's position alone
    // sets the direction from object 1 at (0, 0).
    w.at(1).Set(field::CentOffX, 4);
    w.at(1).Set(field::CentOffY, 4);
    w.at(2).Set(field::CentOffX, 4);
    w.at(2).Set(field::CentOffY, 4);
    w.at(2).Set(field::cXnpos, c.tx);
    w.at(2).Set(field::cYnpos, c.ty);
    EXPECT_EQ(AngleToObject(w.e, 1, 2), c.angle);
  }
}

TEST(AngleToObject, ItselfMeansWhereItWasAtTheFrameStart) {
  MotionWorld w(2);
  w.at(1).Set(field::cXpos, 30.0f);   // where it was
  w.at(1).Set(field::cXnpos, 10.0f);  // where it is now
  // The target is the old place, x 30, seen from the current one, x 10. That is to the right, a
  // quarter turn of 256. Numbers outside the table give no angle.
  EXPECT_EQ(AngleToObject(w.e, 1, 1), 64);
  EXPECT_EQ(AngleToObject(w.e, 1, 9), std::nullopt);
  EXPECT_EQ(AngleToObject(w.e, -1, 1), std::nullopt);
}

TEST(MoveAlongAngle, MovesBySpeedAlongTheMaskedAngle) {
  struct Case {
    int32_t steps, angle;
    float dx, dy;
  };
  // The angle is masked to the step count: 256 + 192 and -64 both become 192, left. Of 4096 steps,
  // 64 is 5.625 degrees, so a speed of 2 gives 2 * sin = 0.196 across and 2 * cos = 1.990 up.
  const Case cases[] = {{256, 0, 0, -2},
                        {256, 64, 2, 0},
                        {256, 128, 0, 2},
                        {256, 256 + 192, -2, 0},
                        {256, -64, -2, 0},
                        {4096, 1024, 2, 0},
                        {4096, 64, 0.1960343f, -1.9903695f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.steps << " steps, angle " << c.angle);
    MotionWorld w(2);
    ASSERT_TRUE(SetAngleSteps(w.e.angles, c.steps));
    // Built after the step count is set, since their contents depend on it.
    BuildAngleTables(w.e.angles);
    w.at(1).Set(field::cXnpos, 10.0f);
    w.at(1).Set(field::cYnpos, 10.0f);
    // The speed is in hundredths of a pixel: 200 moves the object by 2.
    MoveAlongAngle(w.e, 1, c.angle, 0, 200, 0);
    EXPECT_NEAR(w.at(1).Get(field::cXnpos), 10 + c.dx, 1e-5);
    EXPECT_NEAR(w.at(1).Get(field::cYnpos), 10 + c.dy, 1e-5);
  }
}
