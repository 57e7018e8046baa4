// Spawning: stopped sprites taken from a range, placed after the running object and made
// active. The running object 1 stands at (100.5, 50, 7.25) with centre offset (16, 16) and
// moves by (1.5, -2, 0.5).
#include <cmath>

#include "object_fixture.h"

namespace {

// Runs the spawn commands and checks which sprites they wake and where those end up. Each table
// row sets fields on the running object and on some candidates, runs a single command and lists
// the fields expected afterwards. Two further fixtures cover what the rows do not: a parent other
// than object 1, and fans, whose angles and velocities are worked out from the number of angle
// steps. A fan test first fills the variable slots and the pool, then runs the script, then
// compares the sprites.
constexpr double kKilled = kStateKilled, kStopped = kStateStopped, kActive = kStateActive;

// The running object's place and motion, then candidates in the spawn pool.
// clang-format off
#define RUNNER                                                                                \
  {1, "cXnpos", 100.5}, {1, "cYnpos", 50}, {1, "cZnpos", 7.25}, {1, "centX", 16},             \
  {1, "centY", 16}, {1, "cXadd", 1.5}, {1, "cYadd", -2}, {1, "cZadd", 0.5}
// A candidate needs both entries: the rows show that an object of kind 11, or one that is killed
// or already active, is passed over. It expands to two entries of the surrounding list, so it must
// stand inside a row's braces.
#define POOLED(n) {n, "kind", 1}, {n, "state", kStopped}
// A stopped running object that spawns itself, at an offset (10, -1) in f4 and f5, and where
// it ends.
#define SELF_AT                                                                               \
  {1, "kind", 1}, {1, "state", kStopped}, {1, "cXnpos", 5.5}, {1, "cYnpos", 2},               \
  {1, "cZnpos", 3.5}, {1, "f4", 10}, {1, "f5", -1}
// The offset counts twice. The reset truncates 5.5 + 10 = 15.5 to 15, and the placement then adds
// 10 again to reach 25; y goes from 2 to 1 to 0. Placing from the position before the reset would
// give 15.5 and 1 instead. Z has no offset, so it just loses its fraction.
#define SELF_PLACED                                                                           \
  {1, "cInitX", 15}, {1, "cInitY", 1}, {1, "initZ", 3}, {1, "cXnpos", 25}, {1, "cXpos", 25},  \
  {1, "cYnpos", 0}, {1, "cYpos", 0}, {1, "cZnpos", 3}, {1, "cZpos", 3}, {1, "state", kActive}
// clang-format on

const ObjCase kSpawnCases[] = {
    {"Mode 3 puts the candidate's centre on the running object's centre",
     {RUNNER, POOLED(5), {5, "centX", 8}, {5, "centY", 8}, {5, "cXadd", 9}},
     "CmdSpawnObjects 3 9 0 3",
     {{5, "cInitX", 108},
      {5, "cXnpos", 108.5},
      {5, "cXpos", 108.5},
      {5, "cInitY", 58},
      {5, "cYnpos", 58},
      {5, "initZ", 7},
      {5, "cZnpos", 7.25},
      {5, "cZpos", 7.25},
      {5, "cCentnX", 116.5},
      {5, "cCentnY", 66},
      {5, "cXadd", 0},
      {5, "state", kActive},
      {5, "cActEvt", 1}}},
    {"Mode 1 puts the position on the running object's position",
     {RUNNER, POOLED(5), {5, "centX", 8}, {5, "cXadd", 9}, {5, "cScrCnt", 4}},
     "CmdSpawnObjects 3 9 0 1",
     {{5, "cInitX", 100},
      {5, "cXnpos", 100.5},
      {5, "cYnpos", 50},
      {5, "cZpos", 7.25},
      {5, "cXadd", 0},
      {5, "cScrCnt", 1}}},
    {"Mode 2 also takes the running object's velocity",
     {RUNNER, POOLED(5)},
     "CmdSpawnObjects 3 9 0 2",
     {{5, "cXnpos", 100.5}, {5, "cXadd", 1.5}, {5, "cYadd", -2}, {5, "cZadd", 0.5}}},
    {"Mode 4 centres and takes the velocity",
     {RUNNER, POOLED(5), {5, "centX", 8}, {5, "centY", 20}},
     "CmdSpawnObjects 3 9 0 4",
     {{5, "cInitX", 108},
      {5, "cInitY", 46},
      {5, "cYnpos", 46},
      {5, "cXadd", 1.5},
      {5, "cZadd", 0.5}}},
    {"Mode 0 makes active without reset or move",
     {RUNNER, POOLED(5), {5, "cXnpos", 3}, {5, "cXadd", 9}, {5, "cScrCnt", 4}},
     "CmdSpawnObjects 3 9 0 0",
     {{5, "state", kActive},
      {5, "cActEvt", 1},
      {5, "cXnpos", 3},
      {5, "cXadd", 9},
      {5, "cScrCnt", 4},
      {5, "cInitX", 0}}},
    {"Limit 0 takes every stopped sprite and nothing else",
     {RUNNER,
      POOLED(3),
      {4, "kind", 1},
      {4, "state", kKilled},
      {5, "kind", 11},
      {5, "state", kStopped},
      {6, "kind", 1},
      {6, "state", kActive},
      {6, "cXnpos", 3},
      POOLED(9)},
     "CmdSpawnObjects 3 9 0 1",
     {{3, "state", kActive},
      {3, "cXnpos", 100.5},
      {4, "state", kKilled},
      {5, "state", kStopped},
      {6, "cXnpos", 3},
      {9, "state", kActive},
      {9, "cXnpos", 100.5}}},
    {"Limit 2 of 4 takes the two lowest",
     {RUNNER, POOLED(3), POOLED(4), POOLED(5), POOLED(6)},
     "CmdSpawnObjects 3 9 2 1",
     {{3, "state", kActive},
      {4, "state", kActive},
      {5, "state", kStopped},
      {6, "state", kStopped}}},
    {"Desc with limit 2 of 4 takes the two highest",
     {RUNNER, POOLED(3), POOLED(4), POOLED(5), POOLED(6)},
     "CmdSpawnObjectsDesc 3 9 2 1",
     {{3, "state", kStopped},
      {4, "state", kStopped},
      {5, "state", kActive},
      {5, "cXnpos", 100.5},
      {6, "state", kActive}}},
    {"A range beyond the table is cut to it",
     {RUNNER, POOLED(0), POOLED(31)},
     "CmdSpawnObjects -9 999 0 1",
     {{0, "state", kActive}, {31, "state", kActive}, {31, "cXnpos", 100.5}}},
    {"An empty range spawns nothing",
     {RUNNER, POOLED(5)},
     "CmdSpawnObjectsDesc 9 3 0 1",
     {{5, "state", kStopped}}},
    {"Root spawn skips children and stays flat",
     {RUNNER, POOLED(4), {4, "cParent", -3}, POOLED(5), {5, "initZ", 3}, {5, "cZadd", 4}},
     "CmdSpawnRootObjects 3 9 0 2",
     {{4, "state", kStopped},
      {5, "state", kActive},
      {5, "cXnpos", 100.5},
      {5, "cXadd", 1.5},
      {5, "initZ", 3},
      {5, "cZnpos", 3},
      {5, "cZpos", 3},
      {5, "cZadd", 0}}},

    // At an offset from two slots.
    {"SpawnAt with a4 0 takes slot 0 and cRetVal",
     {RUNNER, POOLED(5), {1, "cRetVal", 5}},
     "CmdSpawnObjectsAt 3 9 0 0",
     {{5, "cInitX", 100},
      {5, "cXnpos", 100.5},
      {5, "cInitY", 55},
      {5, "cYnpos", 55},
      {5, "cYpos", 55},
      {5, "initZ", 7},
      {5, "cZnpos", 7.25},
      {5, "cZpos", 7.25},
      {5, "state", kActive},
      {5, "cActEvt", 1}}},
    {"SpawnAt truncates the initial position toward zero",
     {RUNNER, POOLED(5), {1, "f0", -200.75}, {1, "f1", 2.5}, {5, "cXadd", 9}},
     "CmdSpawnObjectsAt 3 9 0 f0",
     {{5, "cInitX", -100},
      {5, "cXnpos", -100.25},
      {5, "cInitY", 52},
      {5, "cYnpos", 52.5},
      {5, "cXadd", 0}}},
    {"SpawnAtDesc with limit 1 takes the highest",
     {RUNNER, POOLED(3), POOLED(6), {1, "f0", 1}},
     "CmdSpawnObjectsAtDesc 3 9 1 f0",
     {{3, "state", kStopped}, {6, "state", kActive}, {6, "cXnpos", 101.5}}},

    // A stopped running object may spawn itself: its reset moves it to its new initial
    // position first, and the placement then reads that position. At (5.5, 2, 3.5) with the
    // offset (10, -1) the initial position is (15, 1, 3), and the object ends 10 right of
    // it and 1 above it.
    {"Spawn of the stopped running object itself reads it after its reset",
     {{1, "kind", 1},
      {1, "state", kStopped},
      {1, "cXnpos", 5.5},
      {1, "cYnpos", 2},
      {1, "cZnpos", 3.5},
      {1, "cXadd", 1.5}},
     "CmdSpawnObjects 1 1 0 2",
     {{1, "cInitX", 5},
      {1, "cXnpos", 5},
      {1, "cXpos", 5},
      {1, "cZnpos", 3},
      {1, "cZpos", 3},
      {1, "cXadd", 0},
      {1, "state", kActive}}},
    {"SpawnAt of the stopped running object itself reads it after its reset",
     {SELF_AT},
     "CmdSpawnObjectsAt 1 1 0 f4",
     {SELF_PLACED}},
    {"SpawnAtDesc of the stopped running object itself reads it after its reset",
     {SELF_AT},
     "CmdSpawnObjectsAtDesc 1 1 0 f4",
     {SELF_PLACED}},
    {"SpawnFan of the stopped running object itself reads it after its reset",
     {SELF_AT, {1, "f0", 1}, {1, "f1", 64}, {1, "f2", 2}, {1, "f3", 0}},
     "CmdSpawnFan 1 1 f0 f4",
     {SELF_PLACED, {1, "cXadd", 2}, {1, "cMAngle", 64}}},

    // As children: the reset places them, the running object becomes their parent.
    {"SpawnChildren places by the reset and sets the parent",
     {RUNNER, POOLED(5), {5, "cInitX", 40}, {5, "cXnpos", 3}, POOLED(7)},
     "CmdSpawnChildren 3 9 1",
     {{5, "state", kActive},
      {5, "cXnpos", 40},
      {5, "cParent", -4},
      {5, "cActEvt", 1},
      {7, "state", kStopped},
      {7, "cParent", 0}}},
    {"SpawnChildrenDesc takes the highest first",
     {RUNNER, POOLED(5), POOLED(7)},
     "CmdSpawnChildrenDesc 0 9 1",
     {{5, "state", kStopped}, {7, "state", kActive}, {7, "cParent", -6}}},
};

// For centred modes the new position is the runner's position plus its centre offset minus the
// candidate's: 100.5 + 16 - 8 = 108.5 in x, and 50 + 16 - 20 = 46 in y. The initial position keeps
// the whole part, 108, while the current position keeps the fraction. In modes 1 and 3 the
// candidate's old velocity of 9 must be gone; in mode 0 it must survive, since nothing is reset
// there.
class SpawnCommands : public ObjectFixture, public ::testing::WithParamInterface<ObjCase> {};

TEST_P(SpawnCommands, EndsWithExpectedObjects) { RunCase(GetParam()); }

// GoogleTest wants unique parameter names made of letters, digits and underscores, so the titles
// with their spaces pass through RowName. Two titles that come out the same would clash.
INSTANTIATE_TEST_SUITE_P(Rows, SpawnCommands, ::testing::ValuesIn(kSpawnCases),
                         [](const auto& info) { return RowName(info.param.title); });

class SpawnAsChild : public ObjectFixture {};

// The link is relative, parent minus child: 20 - 23 = -3. Using object 20 also shows that cActEvt
// holds the number of the spawning object; in the table rows, where object 1 spawns, its value 1
// could pass for a flag.
TEST_F(SpawnAsChild, ParentIsTheOffsetToTheRunningObject) {
  MakeSprite(20, kEvent);
  Pooled(23);
  Script(kEvent, "CmdSpawnChildren 21 25 0");
  MotionScriptOnly(e, 20);
  EXPECT_EQ(Obj(23).Get(field::cParent), -3);
  EXPECT_EQ(Obj(23).Get(field::cActEvt), 20);
  EXPECT_EQ(Obj(23).State(), kStateActive);
}

// A fan: count, first angle, speed and step in f0-f3, the offset in f4 and f5.
class SpawnFan : public ObjectFixture {
 protected:
  // The script names just f0 and f4; the command finds the other values in the slots that follow
  // each. The range 3 to 9 holds five candidates, so a larger count would run out of sprites.
  void Fan(double count, double first, double speed, double step) {
    Set("f0", count);
    Set("f1", first);
    Set("f2", speed);
    Set("f3", step);
    Set("f4", -4);
    Set("f5", 6);
    Set("cXnpos", 100);
    Set("cYnpos", 50);
    // Puts the sprites back in the pool on each call. Without this a second call in the same test
    // would find object 3 still active and start at a later one.
    for (int n = 3; n <= 7; ++n) Pooled(n);
    Script(kEvent, "CmdSpawnFan 3 9 f0 f4");
    Run();
  }
  // Angles are in steps of a full turn: 0 points up, and growing angles turn clockwise, as y grows
  // downward. With 256 steps, 64 is a quarter turn, so the sprite moves right. The position is
  // fixed by Fan: 100 - 4 = 96 and 50 + 6 = 56.
  void ExpectMoving(int n, int32_t angle, double speed) {
    double turn = 2 * M_PI * angle / e.angles.AngleSteps;
    EXPECT_EQ(Obj(n).State(), kStateActive) << n;
    EXPECT_EQ(Obj(n).Get(field::cMAngle), angle) << n;
    EXPECT_FLOAT_EQ(Obj(n).Get(field::cMSpeed), float(speed)) << n;
    // An absolute tolerance, because at quarter and half turns one part should be zero but sine
    // and cosine leave a tiny remainder, which a comparison relative to the value could reject.
    EXPECT_NEAR(Obj(n).Get(field::cXadd), speed * std::sin(turn), 1e-6) << n;
    EXPECT_NEAR(Obj(n).Get(field::cYadd), -speed * std::cos(turn), 1e-6) << n;
    EXPECT_FLOAT_EQ(Obj(n).Get(field::cXnpos), 96.0f) << n;
    EXPECT_FLOAT_EQ(Obj(n).Get(field::cYnpos), 56.0f) << n;
    EXPECT_EQ(Obj(n).Get(field::cActEvt), kRunner) << n;
  }
};

TEST_F(SpawnFan, AnglesStepFromTheMaskedAngle) {
  Fan(3, 250, 2, 10);
  ExpectMoving(3, 250, 2);
  // 250 + 10 = 260 wraps at 256 steps to 4.
  ExpectMoving(4, 4, 2);
  ExpectMoving(5, 14, 2);
  EXPECT_EQ(Obj(6).State(), kStateStopped);
}

TEST_F(SpawnFan, AnglesAtFourThousandStepsAndANegativeFirstAngle) {
  // Must come before Fan, since the spawn wraps its angles by this step count and ExpectMoving
  // divides by it.
  ASSERT_TRUE(SetAngleSteps(e.angles, 4096));
  Fan(2, -6, 1.5, 2054);
  // -6 wraps to 4096 - 6 = 4090. The next angle, 4090 + 2054 = 6144, wraps to 2048, half a turn,
  // so that sprite moves straight down.
  ExpectMoving(3, 4090, 1.5);
  ExpectMoving(4, 2048, 1.5);
  EXPECT_EQ(Obj(5).State(), kStateStopped);
}

// A count below one is raised to one, even when negative. The single sprite takes the first angle,
// so the step of 10 has no effect.
TEST_F(SpawnFan, CountOfZeroOrOneSpawnsOne) {
  for (double count : {0.0, 1.0, -3.0}) {
    Fan(count, 64, 3, 10);
    EXPECT_EQ(Obj(3).State(), kStateActive) << count;
    EXPECT_EQ(Obj(4).State(), kStateStopped) << count;
    ExpectMoving(3, 64, 3);
  }
}

}  // namespace
