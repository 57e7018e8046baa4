// Motion commands: each row puts values into the objects, runs a few script lines for the
// running object once and checks the values afterwards, at 256 or 4096 angle steps. Object 1
// runs event 2; objects 3 to 7 are free; object 8 is the scratch record.
#include <cmath>

#include "harness/case_names.h"
#include "motion_fixture.h"

namespace {

// Tolerance for results computed from sines and roots. Rows that move along an axis use tighter
// ones such as 1e-12, because the table's cosine of a quarter turn is about 1e-16 rather than 0.
constexpr double kNear = 1e-6;
// Sine and cosine of 45 degrees. Angles start at up and turn clockwise while y grows downwards, so
// x is the sine and y the negative cosine: 160 of 256 steps is 225 degrees, down-left, with cXadd
// -0.7071 and cYadd +0.7071. The rows for SetMotion16 and its relatives use 7071 * 0.0001 instead,
// which is about 6.8e-6 smaller and so too far off for kNear.
constexpr double kHalfSqrt2 = 0.70710678118654752;

// A row holds its title, angle steps, start values, script and expected values, then the running
// object if that is not object 1. A value is a name and a number, optionally followed by its
// object (1 if left out) and a tolerance. Literal speeds and positions are hundredths, and a
// nonzero slot wins over its literal: "CmdSetVelocity 0 f1 -75 0" gives cXadd -0.75 but takes
// cYadd from f1. cParent counts from the object itself, so 2 in object 1 and -2 in object 5 both
// mean object 3.
const CommandCase kMotionCases[] = {
    // Position and velocity.
    {"ApplyVelocity adds the velocity on all three axes",
     256,
     {{"cXnpos", 10},
      {"cYnpos", 20},
      {"cZnpos", 1},
      {"cXadd", 1.5},
      {"cYadd", -2},
      {"cZadd", 0.25}},
     "CmdApplyVelocity",
     {{"cXnpos", 11.5}, {"cYnpos", 18}, {"cZnpos", 1.25}, {"cXadd", 1.5}}},
    {"ApplyVelocityWithParent adds the parent's velocity too",
     256,
     {{"cParent", 2}, {"cXadd", 0.5}, {"cXadd", 1, 3}, {"cYadd", 2, 3}, {"cZadd", 3, 3}},
     "CmdApplyVelocityWithParent",
     {{"cXnpos", 1.5}, {"cYnpos", 2}, {"cZnpos", 3}}},
    {"ApplyVelocityWithParent with a parent two numbers below",
     256,
     {{"cParent", -2, 5}, {"cXadd", 4, 3}, {"cYadd", -1, 3}, {"cXadd", 1, 5}},
     "CmdApplyVelocityWithParent",
     {{"cXnpos", 5, 5}, {"cYnpos", -1, 5}},
     5},
    {"ApplyVelocityWithParent without a parent is ApplyVelocity",
     256,
     {{"cXadd", 0.5}, {"cYadd", 0.25}},
     "CmdApplyVelocityWithParent",
     {{"cXnpos", 0.5}, {"cYnpos", 0.25}}},
    {"ApplyVelocityWithParent with a parent outside the table moves by its own velocity",
     256,
     {{"cParent", 100}, {"cXadd", 0.5}},
     "CmdApplyVelocityWithParent",
     {{"cXnpos", 0.5}, {"cYnpos", 0}}},
    {"SetScreenPos from literals in hundredths",
     256,
     {{"cZnpos", 7}},
     "CmdSetScreenPos 0 0 1050 -250",
     {{"cXnpos", 10.5}, {"cYnpos", -2.5}, {"cZnpos", 7}}},
    {"SetScreenPos from slots",
     256,
     {{"f0", 3.25}, {"f1", -4}},
     "CmdSetScreenPos f0 f1 1050 -250",
     {{"cXnpos", 3.25}, {"cYnpos", -4}}},
    {"SetVelocity leaves the position and z alone",
     256,
     {{"f1", 6}, {"cZadd", 2}, {"cXnpos", 1}},
     "CmdSetVelocity 0 f1 -75 0",
     {{"cXadd", -0.75}, {"cYadd", 6}, {"cZadd", 2}, {"cXnpos", 1}}},

    // Velocity from an angle.
    {"SetMotionAngle right at speed 2",
     256,
     {{"cZadd", 5}},
     "CmdSetMotionAngle 64 0 200 0",
     {{"cXadd", 2}, {"cYadd", 0, 1, 1e-12}, {"cMSpeed", 2}, {"cMAngle", 64}, {"cZadd", 5}}},
    {"SetMotionAngle stores the angle in 4096 steps",
     4096,
     {},
     "CmdSetMotionAngle 64 0 200 0",
     {{"cXadd", 2}, {"cMSpeed", 2}, {"cMAngle", 1024}}},
    {"SetMotionAngle masks a slot angle and reads a slot speed",
     256,
     {{"b0", 320}, {"f0", 1.5}},
     "CmdSetMotionAngle 7 b0 900 f0",
     {{"cXadd", 1.5}, {"cMSpeed", 1.5}, {"cMAngle", 64}}},
    {"SetMotionAngle down-left",
     256,
     {},
     "CmdSetMotionAngle 160 0 100 0",
     {{"cXadd", -kHalfSqrt2, 1, kNear}, {"cYadd", kHalfSqrt2, 1, kNear}, {"cMAngle", 160}}},
    {"SetMotion4096 at 256 steps drops the fine bits of the angle",
     256,
     {},
     "CmdSetMotion4096 1032 0 100 0",
     {{"cMAngle", 64}, {"cXadd", std::sin(1032 * 2 * M_PI / 4096), 1, kNear}}},
    {"SetMotion4096 at 4096 steps keeps the angle",
     4096,
     {},
     "CmdSetMotion4096 5128 0 100 0",
     {{"cMAngle", 1032}, {"cXadd", std::sin(1032 * 2 * M_PI / 4096), 1, kNear}}},
    {"SetMotion16 takes the table's vector exactly",
     256,
     {},
     "CmdSetMotion16 2 0 100 0",
     {{"cXadd", 7071 * 0.0001}, {"cYadd", -7071 * 0.0001}, {"cMAngle", 32}, {"cMSpeed", 1}}},
    {"SetMotion16 at 4096 steps",
     4096,
     {},
     "CmdSetMotion16 18 0 100 0",
     {{"cXadd", 7071 * 0.0001}, {"cMAngle", 512}}},
    {"SetMotion128 masks the direction with 127",
     256,
     {},
     "CmdSetMotion128 130 0 100 0",
     {{"cXadd", 980 * 0.0001}, {"cYadd", -9951 * 0.0001}, {"cMAngle", 4}}},
    {"SetMotion64 right",
     256,
     {},
     "CmdSetMotion64 16 0 300 0",
     {{"cXadd", 3}, {"cYadd", 0}, {"cMAngle", 64}, {"cMSpeed", 3}}},
    {"SetMotion32 from slots",
     4096,
     {{"b0", 4}, {"f0", 2}},
     "CmdSetMotion32 0 b0 0 f0",
     {{"cXadd", 2 * 7071 * 0.0001}, {"cYadd", -2 * 7071 * 0.0001}, {"cMAngle", 512}}},

    // Adding to the velocity recomputes the polar pair, rounding the angle.
    {"AddMotionAngle adds and recomputes the pair",
     256,
     {{"cXadd", 1}, {"cYadd", 1}, {"cMAngle", 5}},
     "CmdAddMotionAngle 0 0 200 0",
     {{"cXadd", 1}, {"cYadd", -1}, {"cMAngle", 32}, {"cMSpeed", std::sqrt(2.0)}}},
    {"AddMotionAngle that cancels the velocity: speed 0, a half turn",
     256,
     {{"cYadd", 2}},
     "CmdAddMotionAngle 0 0 200 0",
     {{"cXadd", 0}, {"cYadd", 0}, {"cMSpeed", 0}, {"cMAngle", 128}}},
    {"AddMotion4096 that cancels the velocity at 4096 steps",
     4096,
     {{"cYadd", 2}},
     "CmdAddMotion4096 0 0 200 0",
     {{"cMSpeed", 0}, {"cMAngle", 2048}}},
    {"AddMotion16 cancelling SetMotion16 gives a half turn",
     4096,
     {},
     "CmdSetMotion16 4 0 100 0\nCmdAddMotion16 12 0 100 0",
     {{"cXadd", 0}, {"cYadd", 0}, {"cMSpeed", 0}, {"cMAngle", 2048}}},
    {"AddMotionAngle rounds a direction of 12.7 steps to 13",
     256,
     {},
     "CmdSetMotionAngle 0 0 119 0\nCmdAddMotionAngle 32 0 80 0",
     {{"cMAngle", 13}}},
    {"AddMotionAngle rounds 202.7 steps to 203 at 4096 steps",
     4096,
     {},
     "CmdSetMotionAngle 0 0 112 0\nCmdAddMotionAngle 32 0 75 0",
     {{"cMAngle", 203}}},
    {"AddMotion128, 64 and 32 add their table vectors",
     256,
     {},
     "CmdAddMotion128 32 0 100 0\nCmdAddMotion64 16 0 100 0\nCmdAddMotion32 8 0 100 0",
     {{"cXadd", 3}, {"cYadd", 0}, {"cMAngle", 64}, {"cMSpeed", 3}}},

    // The polar pair.
    {"AddPolarMotion truncates a direction of 12.7 steps to 12, velocity untouched",
     256,
     {},
     "CmdSetMotionAngle 0 0 119 0\nCmdAddPolarMotion 32 0 80 0",
     {{"cMAngle", 12}, {"cXadd", 0}, {"cYadd", -1.19}}},
    {"AddPolarMotion truncates 202.7 steps to 202 at 4096 steps",
     4096,
     {},
     "CmdSetMotionAngle 0 0 112 0\nCmdAddPolarMotion 512 0 75 0",
     {{"cMAngle", 202}, {"cYadd", -1.12}}},
    {"AddPolarMotion to a standing pair gives the added vector",
     256,
     {{"b0", 128}, {"f0", 3}},
     "CmdAddPolarMotion 0 b0 0 f0",
     {{"cMAngle", 128}, {"cMSpeed", 3, 1, kNear}}},
    {"PushByAngle without damping slot replaces the velocity",
     256,
     {{"cXadd", 5}, {"cYadd", 5}},
     "CmdPushByAngle 64 0 150 0",
     {{"cXadd", 1.5}, {"cYadd", 0, 1, 1e-12}, {"cMAngle", 64}, {"cMSpeed", 1.5}}},
    {"PushByAngle damps the old velocity",
     256,
     {{"cXadd", 2}, {"cYadd", 4}, {"f0", 0.5}},
     "CmdPushByAngle 0 0 100 f0",
     {{"cXadd", 1}, {"cYadd", 1}, {"cMAngle", 96}, {"cMSpeed", std::sqrt(2.0)}}},
    {"PushByAngle takes its angle from a slot",
     4096,
     {{"b0", 128}},
     "CmdPushByAngle 0 b0 200 0",
     {{"cXadd", 0, 1, 1e-12}, {"cYadd", 2}, {"cMAngle", 2048}}},
    {"TurnMotion wraps the angle and changes the speed only",
     256,
     {{"cMAngle", 250}, {"cMSpeed", 1}, {"cXadd", 0.5}},
     "CmdTurnMotion 10 0 50 0",
     {{"cMAngle", 4}, {"cMSpeed", 1.5}, {"cXadd", 0.5}, {"cYadd", 0}}},
    {"TurnMotion at 4096 steps from slots",
     4096,
     {{"cMAngle", 4090}, {"b0", -4100}, {"f0", -0.25}, {"cMSpeed", 1}},
     "CmdTurnMotion 0 b0 0 f0",
     {{"cMAngle", 4086}, {"cMSpeed", 0.75}}},
    {"MoveAlongAngle masks the angle, sets the velocity and moves",
     256,
     {{"cMAngle", 320}, {"cMSpeed", 2}, {"cXnpos", 10}, {"cYnpos", 10}},
     "CmdMoveAlongAngle",
     {{"cMAngle", 64}, {"cXadd", 2}, {"cXnpos", 12}, {"cYnpos", 10, 1, 1e-12}}},
    {"TurnMotion shows in the velocity only after MoveAlongAngle",
     4096,
     {{"cMSpeed", 1}},
     "CmdTurnMotion 2048 0 0 0\nCmdSetVar f0 cYadd\nCmdMoveAlongAngle",
     {{"f0", 0}, {"cYadd", 1}, {"cYnpos", 1}, {"cMAngle", 2048}}},

    // Stepping along an angle.
    {"StepAlongAngle uses 256 steps whatever the resolution",
     4096,
     {{"cXadd", 0.5}, {"cMAngle", 9}},
     "CmdStepAlongAngle 64 0 300 0",
     {{"cXnpos", 3}, {"cYnpos", 0, 1, 1e-12}, {"cXadd", 0.5}, {"cMAngle", 9}}},
    {"StepAlongAngle down from slots",
     256,
     {{"b0", 128}, {"f0", 2.5}},
     "CmdStepAlongAngle 0 b0 0 f0",
     {{"cXnpos", 0, 1, 1e-12}, {"cYnpos", 2.5}}},
    {"StepAlongAngle4096 masks with 4095",
     256,
     {},
     "CmdStepAlongAngle4096 5120 0 300 0",
     {{"cXnpos", 3}, {"cYnpos", 0, 1, 1e-12}}},

    // Other objects.
    {"OrbitNextObject places the next object and stores its angle",
     256,
     {{"cXnpos", 50, 3}, {"cYnpos", 40, 3}, {"b0", 60, 3}, {"b1", 4, 3}},
     "CmdOrbitNextObject b0 b1 1000 0",
     {{"cXnpos", 60, 4}, {"cYnpos", 40, 4, 1e-9}, {"b0", 64, 4}, {"b0", 60, 3}},
     3},
    {"OrbitNextObject at 4096 steps with a slot radius",
     4096,
     {{"cXnpos", 50, 3}, {"b0", 2000, 3}, {"b1", 48, 3}, {"f0", 5, 3}},
     "CmdOrbitNextObject b0 b1 0 f0",
     {{"cXnpos", 50, 4, 1e-9}, {"cYnpos", 5, 4}, {"b0", 2048, 4}},
     3},
    {"OrbitNextObject from the last object moves the scratch record",
     256,
     {{"b0", 64, 7}},
     "CmdOrbitNextObject b0 0 200 0",
     {{"cXnpos", 2, 8}, {"b0", 64, 8}},
     7},
    {"OrbitNextObject from the scratch record does nothing",
     256,
     {{"b0", 64, 8}},
     "CmdOrbitNextObject b0 0 200 0",
     {{"cXnpos", 0, 8}, {"b0", 64, 8}, {"cXnpos", 0, 0}},
     8},
    {"MoveWithObject on both axes",
     256,
     {{"cXlsadd", 2, 3}, {"cYlsadd", -1, 3}, {"cXnpos", 10}},
     "CmdMoveWithObject 3",
     {{"cXnpos", 12}, {"cYnpos", -1}}},
    {"MoveWithObject x only, target from a slot",
     256,
     {{"cXlsadd", 2, 3}, {"cYlsadd", -1, 3}, {"b0", 3}},
     "CmdMoveWithObject 0 b0 1",
     {{"cXnpos", 2}, {"cYnpos", 0}}},
    {"MoveWithObject y only",
     256,
     {{"cXlsadd", 2, 3}, {"cYlsadd", -1, 3}},
     "CmdMoveWithObject 3 0 2",
     {{"cXnpos", 0}, {"cYnpos", -1}}},
    {"MoveWithObject with axes 3 moves nothing",
     256,
     {{"cXlsadd", 2, 3}, {"cYlsadd", -1, 3}},
     "CmdMoveWithObject 3 0 3",
     {{"cXnpos", 0}, {"cYnpos", 0}}},
    {"MoveWithObject with a target outside the table moves nothing",
     256,
     {{"cXlsadd", 2, 0}},
     "CmdMoveWithObject 99\nCmdMoveWithObject -1",
     {{"cXnpos", 0}}},
    {"GetParentVelocity of an active parent",
     256,
     {{"cParent", 2}, {"cXadd", 1, 3}, {"cYadd", 2, 3}, {"State", 400, 3}, {"cXadd", 9}},
     "CmdGetParentVelocity f0 f1",
     {{"f0", 1}, {"f1", 2}, {"cRetVal", 1}}},
    {"AddParentVelocity of a stopped parent",
     256,
     {{"cParent", 2},
      {"cXadd", 1, 3},
      {"cYadd", 2, 3},
      {"State", 300, 3},
      {"cXadd", 0.5},
      {"cYadd", 0.5}},
     "CmdAddParentVelocity f0 f1",
     {{"f0", 1.5}, {"f1", 2.5}, {"cRetVal", 0}}},
    {"AddParentVelocity without a parent doubles the own velocity",
     256,
     {{"cXadd", 0.5}, {"cYadd", -1}},
     "CmdAddParentVelocity f0 f1",
     {{"f0", 1}, {"f1", -2}, {"cRetVal", 1}}},
    {"GetParentVelocity with slot 0 writes nothing there",
     256,
     {{"cParent", 2}, {"cXadd", 1, 3}, {"cYadd", 2, 3}, {"State", 400, 3}, {"f0", 7}},
     "CmdGetParentVelocity 0 f1",
     {{"f0", 7}, {"f1", 2}, {"cRetVal", 1}}},
    {"Parent velocity with a parent outside the table writes nothing",
     256,
     {{"cParent", -5}, {"f0", 7}, {"f1", 8}, {"cRetVal", 4}},
     "CmdGetParentVelocity f0 f1\nCmdSetVar b0 cRetVal\nCmdSetVar cRetVal 0 500\n"
     "CmdAddParentVelocity f0 f1",
     {{"f0", 7}, {"f1", 8}, {"b0", 0}, {"cRetVal", 0}}},
};

// Some rows come in pairs that fix how a direction becomes whole steps. A speed of 1.19 upwards
// plus 0.80 at 45 degrees gives about (0.566, -1.756), which lies 17.86 degrees right of up, or
// 12.7 of 256 steps: AddMotionAngle rounds this to 13, AddPolarMotion cuts it to 12. A velocity
// that cancels to zero has no direction, and the commands that recompute the pair from it then
// store a half turn, 128 or 2048.
class MotionCommands : public MotionFixture, public ::testing::WithParamInterface<CommandCase> {};

// Rows check the stored angle and the velocity separately, since the two can differ in precision.
// At 256 steps SetMotion4096 with 1032 stores 1032 / 16 = 64.5 as 64, while cXadd still follows
// the sine of the full 1032. At 4096 steps 5128 is masked to 5128 - 4096 = 1032 and stored whole.
TEST_P(MotionCommands, Row) { RunCase(GetParam()); }

// The generator passed last has to give each row a different name, because googletest refuses
// duplicate test names within a suite.
INSTANTIATE_TEST_SUITE_P(Rows, MotionCommands, ::testing::ValuesIn(kMotionCases), ByTitle());

// A suite without a parameter, for checks that do not fit a row: they set the mouse, read the sine
// table, or run several frames or several objects.
class MotionCommandsDetail : public MotionFixture {};

// A quarter turn to the right keeps the table's tiny cosine in the y velocity: nothing rounds
// it to zero.
TEST_F(MotionCommandsDetail, SetMotionAngleKeepsTheTablesCosine) {
  // Angle 64 and speed 200 in hundredths, with both slots 0 so that the literals count: a speed of
  // 2 to the right.
  Script(kEvent, "CmdSetMotionAngle 64 0 200 0");
  Run();
  // The cosine is the sine a quarter turn further on, hence entry 64 + 64 = 128. It holds about
  // 1.2e-16 instead of 0; times -2, for speed 2 and y pointing down, this is -2.449e-16. The
  // product is narrowed to float before it is compared with the field.
  float want = static_cast<float>(-2.0 * e.angles.SineTable256[128]);
  // Checks the expected value itself first. If the table held a plain 0 at 128, want would be 0 as
  // well, and the comparison below would pass without proving anything.
  EXPECT_NEAR(want, -2.449e-16f, 1e-19f);
  // No tolerance here: the row for the same command allows 1e-12, which a velocity rounded to zero
  // would pass too.
  EXPECT_EQ(Obj(kRunner).Get(field::cYadd), want);
}

// The mouse gives x and y only, so z gets a value beforehand to show that the command leaves it
// alone.
TEST_F(MotionCommandsDetail, FollowMouseTakesTheMousePosition) {
  e.shell.MouseX = 123;
  // A negative coordinate has to arrive unchanged in cYnpos, not held at 0.
  e.shell.MouseY = -7;
  Set("cZnpos", 3);
  Script(kEvent, "CmdFollowMouse");
  Run();
  EXPECT_EQ(Var("cXnpos"), 123);
  EXPECT_EQ(Var("cYnpos"), -7);
  EXPECT_EQ(Var("cZnpos"), 3);
}

// A script calling MoveAlongAngle every frame under motion type 1 moves twice per frame from
// the second frame on: the motion routine applies the velocity the command left.
TEST_F(MotionCommandsDetail, MoveAlongAngleEveryFrameMovesTwiceFromTheSecondFrame) {
  // Right at speed 1, given as the polar pair only. cXadd is still 0 until the command derives it
  // from the pair, which is why the first frame differs from the later ones.
  Set("cMAngle", 64);
  Set("cMSpeed", 1);
  Script(kEvent, "CmdMoveAlongAngle");
  // In frame 1 only the command moves the object, to 1, because the velocity was still 0 when the
  // motion routine ran. In frame 2 the motion routine adds the 1 left behind and the command adds
  // another, giving 3; frame 3 gives 5 the same way. This also fixes the order within a frame:
  // with the script before the motion routine, the first value would be 2.
  float expected[] = {1, 3, 5};
  for (float x : expected) {
    // The call has to run the motion routine as well as the script; with the script alone the
    // positions would be 1, 2 and 3.
    MotionScript(e, kRunner);
    EXPECT_EQ(Obj(kRunner).Get(field::cXnpos), x);
  }
}

// Each object of a chain places the next one, one angle step further on.
TEST_F(MotionCommandsDetail, OrbitChainSpreadsObjectsAroundEachOther) {
  // Objects 3 to 5 run the same event, so each is the centre for the object after it. Object 6 is
  // left out because it is only placed and runs nothing.
  for (int n = 3; n <= 5; ++n) {
    MakeSprite(n, kEvent);
    // The step added to the angle, 64 of 256 or a quarter turn. Each running object needs its own
    // b1, since the command reads it from the object that runs it and hands on only the angle in
    // b0.
    Set("b1", 64, n);
  }
  // Only the first centre gets a position here; those of 4 and 5 come from the chain itself.
  Set("cXnpos", 100, 3);
  Set("cYnpos", 100, 3);
  // b0 is the slot of the angle and b1 that of the step. The radius is 1000 hundredths, so 10, as
  // its slot is 0. The sum b0 + b1 goes into b0 of the next object.
  Script(kEvent, "CmdOrbitNextObject b0 b1 1000 0");
  // The order must be ascending: each object reads the position and angle that the one before it
  // has just written. Run backwards, 5 would place 6 around a point it has not been moved to yet.
  for (int n = 3; n <= 5; ++n) MotionScriptOnly(e, n);
  // Object 3 turns from 0 to 64 and puts 4 ten to its right. Object 4 goes on to 128 and puts 5
  // ten below itself, and 5 reaches 192 and puts 6 ten to its left, at (100, 110).
  struct {
    int object;
    double x, y, angle;
  } placed[] = {{4, 110, 100, 64}, {5, 110, 110, 128}, {6, 100, 110, 192}};
  for (const auto& p : placed) {
    // Positions come from sines and need a tolerance; the angles are sums of whole steps, so b0 is
    // compared without one.
    EXPECT_NEAR(Var("cXnpos", p.object), p.x, 1e-6) << p.object;
    EXPECT_NEAR(Var("cYnpos", p.object), p.y, 1e-6) << p.object;
    EXPECT_EQ(Var("b0", p.object), p.angle) << p.object;
  }
}

}  // namespace
