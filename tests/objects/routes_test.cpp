/*
 * Drives a follower along a route one step at a time and checks its position, current point, speed
 * and the effects of point operations. Each case builds a small world with the route in object 2
 * and the follower in object 1, restarts the follower, then calls the step routine and reads the
 * follower's fields back. A point lies at the follower's initial position plus the route base plus
 * the point's own offset, so re-basing shifts the rest of the route. State carries over between
 * steps in the follower's record, which makes the number and order of steps part of each
 * expectation.
 */
#include "objects/routes.h"

#include <gtest/gtest.h>

#include <vector>

#include "motion_fixture.h"

namespace {

constexpr int kFollower = 1;
constexpr int kRoute = 2;

// A follower (object 1) at (x, y) on a route (object 2) with these points, restarted so it
// stands before the first point with the route's initial speed.
struct RouteWorld : MotionWorld {
  RouteWorld(const std::vector<PathPoint>& points, float speed, int x = 0, int y = 0,
             float accel = 0, float decel = 0)
      : MotionWorld(6) {
    ObjectRecord& r = at(kRoute);
    r.SetKind(kKindPath);
    // This field takes the bit pattern of the float, unlike the acceleration fields below, which
    // take the float itself.
    r.Set(field::PathInitialSpeed, FloatBits(speed));
    r.Set(field::PathAccel, accel);
    r.Set(field::PathDecel, decel);
    // Points not listed here keep the zeros of the fresh record, which puts them at offset (0, 0).
    for (size_t k = 0; k < points.size(); ++k) r.SetPoint(int32_t(k), points[k]);
    ObjectRecord& f = at(kFollower);
    f.SetKind(kKindSprite);
    f.SetState(kStateActive);
    f.Set(field::cInitX, x);
    f.Set(field::cInitY, y);
    f.Set(field::cPthEvt, kRoute);
    // The restart comes last because it takes the position from cInitX and cInitY and the speed
    // from the route named by cPthEvt; set later, they would miss it.
    ResetObject(e.objects, kFollower);
  }
  ObjectRecord& follower() { return at(kFollower); }
  void Step() { FollowRoute(e, kFollower); }
  float X() { return follower().Get(field::cXnpos); }
  float Y() { return follower().Get(field::cYnpos); }
  // The number of the point last reached, or -1 while the follower is still before the first one.
  int Point() { return follower().Get(field::cPtNPoi); }
  float Speed() { return follower().Get(field::cPtNSpd); }
};

}  // namespace

TEST(FollowRoute, ReachingNeedsTheSpeedToExceedTheDistance) {
  // The point lies exactly 4 away: the first step moves onto it without reaching it.
  RouteWorld w({{kPathWait, 7, 4, 0}, {kPathWaypoint, 0, 100, 0}}, 4.0f);
  w.Step();
  EXPECT_EQ(w.X(), 4.0f);
  EXPECT_EQ(w.Point(), -1);
  EXPECT_EQ(w.follower().Get(field::cPtWait), 0);
  // The next step reaches it and runs its operation, with no further movement.
  w.Step();
  EXPECT_EQ(w.Point(), 0);
  EXPECT_EQ(w.X(), 4.0f);
  EXPECT_EQ(w.follower().Get(field::cPtWait), 7);
}

TEST(FollowRoute, MovesAlongTheUnitVectorBySpeed) {
  // The target is (10 + 30, 20 + 40) = (40, 60), 50 away, so the unit vector is (0.6, 0.8) and a
  // speed of 5 moves by (3, 4).
  RouteWorld w({{kPathWaypoint, 0, 30, 40}}, 5.0f, 10, 20);
  w.Step();
  EXPECT_FLOAT_EQ(w.X(), 13.0f);
  EXPECT_FLOAT_EQ(w.Y(), 24.0f);
  EXPECT_EQ(w.Point(), -1);
}

TEST(FollowRoute, AWaitOfThreeHoldsForTwoSteps) {
  RouteWorld w({{kPathWait, 3, 0, 0}, {kPathWaypoint, 0, 100, 0}}, 2.0f);
  w.Step();  // reaches point 0
  ASSERT_EQ(w.Point(), 0);
  std::vector<float> xs;
  for (int i = 0; i < 3; ++i) {
    w.Step();
    xs.push_back(w.X());
  }
  // The step that reaches the point sets the wait to 3; the next two steps hold still and the
  // third moves by 2.
  EXPECT_EQ(xs, (std::vector<float>{0.0f, 0.0f, 2.0f}));
}

TEST(FollowRoute, SpeedChangesSpreadOverEveryStepUpToTheirCap) {
  struct Case {
    const char* name;
    PathPoint point;
    float initial, accel, decel;
    std::vector<float> speeds;  // after each step; the first step reaches the point
  };
  // Point values are speeds in hundredths, so 300 caps at 3.0. The change already applies in the
  // step that reaches the point: 1.0 + 0.5 gives 1.5 first. Decelerating from 1.5 by 0.75 would
  // give 0.75, so the cap holds it at 1.0. A halt ignores its value.
  const Case cases[] = {
      {"accelerate to 3",
       {kPathAccelerate, 300, 0, 0},
       1.0f,
       0.5f,
       0,
       {1.5f, 2.0f, 2.5f, 3.0f, 3.0f}},
      {"decelerate to 1", {kPathDecelerate, 100, 0, 0}, 3.0f, 0, 0.75f, {2.25f, 1.5f, 1.0f, 1.0f}},
      {"set speed", {kPathSetSpeed, 250, 0, 0}, 1.0f, 0.5f, 0.5f, {2.5f, 2.5f}},
      {"halt", {kPathHalt, 250, 0, 0}, 1.0f, 0.5f, 0.5f, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteWorld w({c.point, {kPathWaypoint, 0, 1000, 0}}, c.initial, 0, 0, c.accel, c.decel);
    float x = 0;
    for (size_t i = 0; i < c.speeds.size(); ++i) {
      w.Step();
      EXPECT_FLOAT_EQ(w.Speed(), c.speeds[i]) << "step " << i;
      // Every step after the first moves by the speed it has just reached.
      if (i > 0) x += c.speeds[i];
      EXPECT_FLOAT_EQ(w.X(), x) << "step " << i;
    }
  }
}

TEST(FollowRoute, ReBasingGoesOnInTheSameStep) {
  // Point 0 re-bases the route on point 2, so point 3 lies 1 away and is reached at once.
  RouteWorld w({{kPathRebase, 2, 0, 0},
                {kPathWaypoint, 0, 500, 500},
                {kPathWaypoint, 0, 100, 0},
                {kPathWait, 9, 101, 0}},
               2.0f);
  w.Step();
  // The base is chosen so that point 2 falls on the follower: 0 - 100 = -100. Point 3 is then at
  // 101 - 100 = 1, nearer than the speed of 2, and reaching it puts the follower exactly there.
  EXPECT_EQ(w.follower().Get(field::PtBaseX), -100);
  EXPECT_EQ(w.follower().Get(field::PtBaseY), 0);
  EXPECT_EQ(w.Point(), 3);
  EXPECT_EQ(w.X(), 1.0f);
  EXPECT_EQ(w.follower().Get(field::cPtWait), 9);
}

TEST(FollowRoute, ReBasingAfterwardsMovesTowardsTheNextPoint) {
  RouteWorld w({{kPathRebase, 1, 0, 0}, {kPathWaypoint, 0, 50, 0}, {kPathWaypoint, 0, 80, 0}}, 2.0f,
               10, 0);
  w.Step();
  EXPECT_EQ(w.Point(), 1);
  EXPECT_EQ(w.follower().Get(field::PtBaseX), -50);
  EXPECT_FLOAT_EQ(w.X(), 12.0f);  // towards point 2 at 10 - 50 + 80 = 40
}

TEST(FollowRoute, ACycleOfReBasesEndsTheStep) {
  // Point 0 re-bases onto point 119, whose successor is point 0 again, at the same place.
  RouteWorld w({{kPathRebase, 119, 0, 0}}, 1.0f, 5, 5);
  // Each re-base leaves the follower standing on point 0 again, so a step that went on for as long
  // as points were reached would not return.
  w.Step();
  w.Step();
  EXPECT_EQ(w.X(), 5.0f);
  EXPECT_EQ(w.Y(), 5.0f);
  EXPECT_EQ(w.Point(), 119);  // stopped after its last re-base
}

TEST(FollowRoute, TheEndStartsTheRouteOver) {
  RouteWorld w({{kPathWaypoint, 0, 1, 0}, {kPathEnd, 0, 2, 0}}, 3.0f);
  w.Step();
  EXPECT_EQ(w.Point(), 0);
  w.Step();
  EXPECT_EQ(w.Point(), -1);
  // Starting over resets the point number but not the position: the follower stays at 2 and walks
  // back to point 0 from there.
  EXPECT_EQ(w.X(), 2.0f);
  w.Step();  // point 0 again, 1 away
  EXPECT_EQ(w.Point(), 0);
  EXPECT_EQ(w.X(), 1.0f);
}

TEST(FollowRoute, AJumpPlacesTheFollowerOnItsPoint) {
  std::vector<PathPoint> points(6);
  points[0] = {kPathJump, 5, 0, 0};
  points[5] = {kPathWaypoint, 0, 70, -30};
  RouteWorld w(points, 1.0f, 10, 10);
  w.Step();
  // The target becomes the current point at once, and the follower is put at (10 + 70, 10 - 30)
  // whatever its speed.
  EXPECT_EQ(w.Point(), 5);
  EXPECT_EQ(w.X(), 80.0f);
  EXPECT_EQ(w.Y(), -20.0f);
}

TEST(FollowRoute, AfterPoint119ComesPoint0) {
  std::vector<PathPoint> points(120, {kPathWaypoint, 0, 500, 0});
  points[0] = {kPathWait, 4, 0, 0};
  RouteWorld w(points, 1.0f);
  // The other points lie 500 away, so reaching one in this step is possible just for point 0,
  // where the follower stands.
  w.follower().Set(field::cPtNPoi, int16_t(119));
  w.Step();
  EXPECT_EQ(w.Point(), 0);
  EXPECT_EQ(w.follower().Get(field::cPtWait), 4);
}

TEST(FollowRoute, OutOfRangeNumbersHaveNoEffect) {
  struct Case {
    const char* name;
    PathPoint point;
  };
  const Case cases[] = {
      {"jump past the points", {kPathJump, 120, 0, 0}},
      {"jump before them", {kPathJump, -1, 0, 0}},
      {"re-base past the points", {kPathRebase, 300, 0, 0}},
      {"kill outside the table", {kPathKill, 5000, 0, 0}},
      {"emit from a non-emitter", {kPathEmit, 3, 0, 0}},
      {"emit outside the table", {kPathEmit, -7, 0, 0}},
      {"unknown operation", {int16_t(77), 3, 0, 0}},
      {"negative operation", {int16_t(-3), 3, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteWorld w({c.point, {kPathWaypoint, 0, 100, 0}}, 2.0f, 0, 0);
    // Object 3 is an active sprite, so the emit case names an existing record of the wrong kind,
    // and the checks below would show a stray change to it.
    w.at(3).SetKind(kKindSprite);
    w.at(3).SetState(kStateActive);
    w.Step();
    // The point still counts as reached; its operation alone is dropped.
    EXPECT_EQ(w.Point(), 0);
    EXPECT_EQ(w.X(), 0.0f);
    EXPECT_EQ(w.follower().Get(field::PtBaseX), 0);
    EXPECT_EQ(w.follower().State(), kStateActive);
    EXPECT_EQ(w.at(3).State(), kStateActive);
    EXPECT_EQ(w.at(3).Get(field::emOriginX), 0);
  }
}

TEST(FollowRoute, ARouteOutsideTheTableIsNotFollowed) {
  // Six objects and the scratch record give indices 0 to 6, so 7 is the first past the end. Record
  // 0 exists, yet as a route number it is refused too.
  for (int32_t route : {-1, 0, 7, 100000}) {
    SCOPED_TRACE(route);
    RouteWorld w({{kPathWait, 3, 0, 0}}, 2.0f);
    w.follower().Set(field::cPthEvt, route);
    w.Step();
    EXPECT_EQ(w.Point(), -1);
  }
}

TEST(FollowRoute, ObjectOperationsActOnTheirObject) {
  struct Case {
    const char* name;
    PathPoint point;
    int object;
    int32_t stateBefore, stateAfter;
  };
  // Object number 0 in a point means the follower itself; other numbers name a record of the
  // table.
  const Case cases[] = {
      {"kill the follower", {kPathKill, 0, 0, 0}, kFollower, kStateActive, kStateKilled},
      {"kill another", {kPathKill, 3, 0, 0}, 3, kStateActive, kStateKilled},
      {"stop another", {kPathStop, 3, 0, 0}, 3, kStateActive, kStateStopped},
      {"start another", {kPathStart, 3, 0, 0}, 3, kStateStopped, kStateActive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteWorld w({c.point, {kPathWaypoint, 0, 100, 0}}, 2.0f);
    w.at(3).SetKind(kKindSprite);
    w.at(3).SetState(c.stateBefore);
    w.at(3).Set(field::cScrCnt, 5);
    w.Step();
    EXPECT_EQ(w.at(c.object).State(), c.stateAfter);
  }
}

TEST(FollowRoute, EmittingPlacesTheEmitterAtTheFollowersCentre) {
  // The point is at (11, 22), about 22.4 away, so a speed of 30 reaches it and emits within a
  // single step.
  RouteWorld w({{kPathEmit, 4, 10, 20}}, 30.0f, 1, 2);
  w.follower().Set(field::CentOffX, 8);
  w.follower().Set(field::CentOffY, -4);
  w.at(4).SetKind(kKindPausedEmitter);
  w.Step();
  // The origin is the position after arriving, plus the centre offset; taken before the move it
  // would be 1 + 8.
  EXPECT_EQ(w.at(4).Get(field::emOriginX), 11 + 8);
  EXPECT_EQ(w.at(4).Get(field::emOriginY), 22 - 4);
}

TEST(FollowRoute, RouteStepCommandIsOneStep) {
  RouteWorld w({{kPathWaypoint, 0, 100, 0}}, 3.0f);
  // The four arguments have no bearing on the result, so arbitrary values are passed.
  CmdRouteStep(w.e, kFollower, 9, 9, 9, 9);
  EXPECT_EQ(w.X(), 3.0f);
}

TEST(FollowRoute, ReBaseFieldsAreSixteenBit) {
  // Re-basing point 1 (at -1000) on the follower at 32000 needs a base of 33000.
  RouteWorld w({{kPathRebase, 1, 32000, 0}, {kPathWaypoint, 0, -1000, 0}}, 2.0f);
  // The initial position stays 0, so point 0 lies at 32000, right under the moved follower, and is
  // reached at once.
  w.follower().Set(field::cXnpos, 32000.0f);
  w.Step();
  // The base wraps instead of being clamped: 33000 - 65536 = -32536.
  EXPECT_EQ(w.follower().Get(field::PtBaseX), int16_t(33000 - 65536));
}
