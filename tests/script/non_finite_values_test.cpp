// Scripts can make a NaN, an infinity or a huge number by arithmetic alone. Every motion type,
// every angle command and every spawn must take such values without undefined behaviour: each
// conversion to an integer truncates through the one helper (NaN gives 0, values beyond the
// 32-bit range saturate) and integer sums are made wide. The sanitizer build runs these with
// float-cast-overflow on; the values checked here are the defined results.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "objects/motion.h"
#include "objects/object_tables.h"
#include "objects/routes.h"
#include "script_fixture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kOddValues[] = {kNaN, kInf, -kInf, 3e38, -3e38, 1e10, -1e10};

std::string Describe(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

class NonFiniteValues : public ScriptFixture {
 protected:
  static constexpr int kTarget = 3;  // another sprite, also the runner's parent
  static constexpr int kNext = 4;    // the object after the target
  static constexpr int kPath = 5;

  NonFiniteValues() {
    InitMotionTypeTable(e);
    e.objects.Counts.Total = kObjects;
    StoppedSprite(kTarget).SetState(kStateActive);
    StoppedSprite(kNext).SetState(kStateActive);
    ObjectRecord& path = Obj(kPath);
    path.SetKind(kKindPath);
    path.SetPoint(0, {kPathWaypoint, 0, 1000, 0});
  }

  // A sprite running the event's script, in the stopped state spawns take.
  ObjectRecord& StoppedSprite(int n) {
    ObjectRecord& o = e.objects.ObjectTable.at(size_t(n));
    o.SetKind(kKindSprite);
    o.SetState(kStateStopped);
    o.Set(field::EventObject, kEvent);
    o.Set(field::cScrCnt, 1);
    o.Set(field::cParent, 0);
    return o;
  }

  // Every position, velocity, polar and user float of objects 1, 3 and 4 takes `v`.
  void Fill(double v) {
    for (int n : {kRunner, kTarget, kNext}) {
      for (const char* name : {"cXpos", "cYpos", "cZpos", "cXnpos", "cYnpos", "cZnpos", "cXadd",
                               "cYadd", "cZadd", "cMSpeed", "dXdwpos", "dYdwpos", "dZoom"})
        Set(name, v, n);
      for (int k = 0; k < 12; ++k) SetVar(e, n, Slot("f0") + k, v);
      Obj(n).Set(field::cMAngle, std::numeric_limits<int32_t>::max());
      Obj(n).Set(field::CentOffX, std::numeric_limits<int32_t>::max());
      Obj(n).Set(field::CentOffY, std::numeric_limits<int32_t>::min());
    }
    Obj(kRunner).Set(field::cParent, kTarget - kRunner);
  }
};

TEST_F(NonFiniteValues, EveryMotionTypeTakesThem) {
  // The script moves as well: velocity, polar motion and the motion commands.
  Script(kEvent,
         "CmdApplyVelocity\nCmdApplyVelocityWithParent\nCmdMoveAlongAngle\n"
         "CmdAddMotionAngle 0 f0 0 f1\nCmdAddPolarMotion 0 f0 0 f1");
  for (double v : kOddValues) {
    for (int type = 0; type < kMotionTypes; ++type) {
      SCOPED_TRACE("motion type " + std::to_string(type) + " with " + Describe(v));
      Fill(v);
      Obj(kRunner).Set(field::MotionType, type);
      Obj(kRunner).Set(field::cPthEvt, kPath);
      Obj(kRunner).Set(field::cPtNPoi, int16_t(0));
      Obj(kRunner).SetWordAt(field::cPtNSpd.offset, 0x7FC00000);  // a NaN route speed
      for (int frame = 0; frame < 3; ++frame) RunMotionRoutine(e, kRunner);
      // An angle recomputed from odd floats (by the scripted types) lies inside the turn.
      int32_t angle = Obj(kRunner).Get(field::cMAngle);
      if (angle != std::numeric_limits<int32_t>::max()) {
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, e.angles.AngleSteps);
      }
    }
  }
}

TEST_F(NonFiniteValues, EveryAngleCommandTakesThem) {
  // Angles from slots (f0), speeds, distances and radii from slots (f1), targets with odd
  // centres; the results go to b0 (integers) and f2 (floats).
  const char* const kCommands[] = {
      "CmdAimAtObject 3 100 0 f1",
      "CmdSetMotionAngle 0 f0 100 f1",
      "CmdAddMotionAngle 0 f0 100 f1",
      "CmdDirectionTo 3 0 b0",
      "CmdDirectionTo 0 b1 b0",
      "CmdSetMotion128 0 f0 0 f1",
      "CmdAddMotion128 0 f0 0 f1",
      "CmdDirectionTo128 3 0 b0",
      "CmdSetMotion64 0 f0 0 f1",
      "CmdAddMotion64 0 f0 0 f1",
      "CmdDirectionTo64 3 0 b0",
      "CmdSetMotion32 0 f0 0 f1",
      "CmdAddMotion32 0 f0 0 f1",
      "CmdDirectionTo32 3 0 b0",
      "CmdSetMotion16 0 f0 0 f1",
      "CmdAddMotion16 0 f0 0 f1",
      "CmdDirectionTo16 3 0 b0",
      "CmdDistanceTo f2 3 0",
      "CmdMoveAlongAngle",
      "CmdStepAlongAngle 0 f0 0 f1",
      "CmdOrbitNextObject f0 f0 0 f1",
      "CmdMotionDirection16 b0",
      "CmdAddPolarMotion 0 f0 0 f1",
      "CmdPushByAngle 0 f0 100 f1",
      "CmdMotionDirection32 b0",
      "CmdGetParentVelocity f2 f3",
      "CmdAddParentVelocity f2 f3",
      "CmdTurnMotion 0 f0 0 f1",
      "CmdSetScreenPos f0 f1",
      "CmdSetVelocity f0 f1",
      "CmdMotionDirection8 b0",
      "CmdSin256 f2 f0",
      "CmdCos256 f2 f0",
      "CmdSin4096 f2 f0",
      "CmdCos4096 f2 f0",
      "CmdSetMotion4096 0 f0 0 f1",
      "CmdAddMotion4096 0 f0 0 f1",
      "CmdDirectionTo4096 3 0 b0",
      "CmdPointLineDistance f2 f0 f1 f4",
      "CmdStepAlongAngle4096 0 f0 0 f1",
      "CmdMoveWithObject 3 0 0",
      "CmdPlaceByParent f0 f1",
      "CmdPlaceByParentCentre f0 f1",
      "CmdFollowParentRotation f0 f1 1 0",
      "CmdFollowParentRotation f0 f1 1 1",
  };
  for (double v : kOddValues) {
    for (const char* command : kCommands) {
      SCOPED_TRACE(std::string(command) + " with " + Describe(v));
      Fill(v);
      Set("b1", kRunner);
      Script(kEvent, command);
      Run();
      int32_t angle = Obj(kRunner).Get(field::cMAngle);
      if (angle != std::numeric_limits<int32_t>::max()) {
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, e.angles.AngleSteps);
      }
    }
  }
}

// A velocity that is not a number has no direction: the polar pair keeps a defined angle.
TEST_F(NonFiniteValues, AnglesOfNaNAreZero) {
  for (const char* command :
       {"CmdAddMotionAngle 0 0 0 0", "CmdAddPolarMotion 0 0 0 0", "CmdPushByAngle 0 0 0 b2"}) {
    SCOPED_TRACE(command);
    Fill(kNaN);
    Set("b2", 1);
    Script(kEvent, command);
    Run();
    EXPECT_EQ(Obj(kRunner).Get(field::cMAngle), 0);
  }
  Fill(kNaN);
  Script(kEvent, "CmdDirectionTo 3 0 b0\nCmdDirectionTo4096 3 0 b1\nCmdDirectionTo16 3 0 b2");
  Set("b2", 5);
  Run();
  EXPECT_EQ(Var("b0"), 0);
  EXPECT_EQ(Var("b1"), 0);
}

TEST_F(NonFiniteValues, SpawnsPlaceAtSaturatedStarts) {
  const char* const kSpawns[] = {
      "CmdSpawnObjects 6 7 0 3",    "CmdSpawnObjectsDesc 6 7 0 4",    "CmdSpawnRootObjects 6 7 0 1",
      "CmdSpawnObjectsAt 6 7 0 f0", "CmdSpawnObjectsAtDesc 6 7 0 f0", "CmdSpawnChildren 6 7 0",
      "CmdSpawnChildrenDesc 6 7 0", "CmdSpawnFan 6 7 f0 f4",
  };
  for (double v : kOddValues) {
    for (const char* spawn : kSpawns) {
      SCOPED_TRACE(std::string(spawn) + " with " + Describe(v));
      Fill(v);
      for (int n : {6, 7}) {
        ObjectRecord& o = StoppedSprite(n);
        o.Set(field::CentOffX, std::numeric_limits<int32_t>::min());
        o.Set(field::CentOffY, std::numeric_limits<int32_t>::max());
      }
      Script(kEvent, spawn);
      Run();
      EXPECT_EQ(Obj(6).State(), kStateActive);
    }
  }
}

TEST_F(NonFiniteValues, CentredSpawnsSaturateTheirStart) {
  struct Case {
    double x;
    int32_t initX;
  } cases[] = {{kNaN, std::numeric_limits<int32_t>::max()},
               {3e38, std::numeric_limits<int32_t>::max()},
               {-3e38, std::numeric_limits<int32_t>::max()},
               {-1e10, std::numeric_limits<int32_t>::max()},
               {100.5, std::numeric_limits<int32_t>::max()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.x));
    Fill(c.x);
    StoppedSprite(6).Set(field::CentOffX, std::numeric_limits<int32_t>::min());
    Script(kEvent, "CmdSpawnObjects 6 6 0 3");
    Run();
    // The runner's offset INT32_MAX less the spawn's INT32_MIN is 2^32 - 1, added to the
    // truncated position (NaN truncates to 0, a huge one saturates, INT32_MIN at worst): the
    // start saturates at INT32_MAX, where 32-bit sums would wrap.
    EXPECT_EQ(Obj(6).Get(field::cInitX), c.initX);
  }
}

}  // namespace
