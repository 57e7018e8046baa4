// Flow-control and arithmetic commands: one row per behaviour, each a few script lines run
// once for the sprite, with the variables it starts with and the ones it must end with. The
// rows are chosen so that a neighbouring handler bound in a command's place gives another
// result.
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

#include "script_fixture.h"

namespace {

using Vars = std::vector<std::pair<const char*, double>>;

// One row of the table. The title also becomes the test's name, so it must differ from the other
// titles in more than punctuation.
struct FlowCase {
  const char* title;
  // Set before the run. Giving cRetVal a value that the command would not produce shows whether
  // the command writes it or leaves it alone.
  Vars start;
  // Lines are separated by newlines and jump targets count them from 0.
  const char* script;
  // Only the variables listed here are checked. A side effect on another one goes unnoticed unless
  // the row names it.
  Vars expect;
};

// GoogleTest prints a failing parameter through this operator. It has to be in the namespace of
// FlowCase to be found.
std::ostream& operator<<(std::ostream& os, const FlowCase& c) { return os << c.title; }

// Lines used by the branch rows: "taken" marks b8, "fell through" marks b9.
#define MARK_FALL "CmdSetVar b9 0 100\nCmdEndScript\n"
#define MARK_TAKEN "CmdSetVar b8 0 100\n"

// Most literals are in hundredths, but bit masks, shift counts, loop limits and range bounds are
// whole numbers. Comparisons without a jump target leave 0 in cRetVal when they hold and 1 when
// they fail. IfEqual on small values compares whole hundredths: 1.5 gives 150, but 0.29 has no
// exact float and is cut to 28, so it differs from 29. The loop row runs its CmdAddVar once and
// then after each of three jumps, so b1 ends at 4. Seed 5 first draws 54, and 54 / 32768 * 100 is
// 675 / 4096.
const FlowCase kFlowCases[] = {
    // Copies and arithmetic.
    {"SetVar literal in hundredths", {}, "CmdSetVar f0 0 150", {{"f0", 1.5}}},
    {"SetVar from a slot", {{"b0", 7}}, "CmdSetVar b1 b0 999", {{"b1", 7}}},
    {"SetVar truncates into an integer", {}, "CmdSetVar b1 0 -370", {{"b1", -3}}},
    {"AddVar", {{"f0", 2}}, "CmdAddVar f0 0 50", {{"f0", 2.5}}},
    {"AddVar from a slot", {{"b0", 4}, {"b1", 3}}, "CmdAddVar b0 b1", {{"b0", 7}}},
    {"MulVar", {{"f0", 2}}, "CmdMulVar f0 0 300", {{"f0", 6}}},
    {"SubVar", {{"f0", 2}}, "CmdSubVar f0 0 50", {{"f0", 1.5}}},
    {"DivVar", {{"f0", 3}}, "CmdDivVar f0 0 200", {{"f0", 1.5}}},
    {"DivVar by zero leaves the target", {{"f0", 3}}, "CmdDivVar f0 0 0", {{"f0", 3}}},
    {"AbsVar", {{"f1", -2.5}}, "CmdAbsVar f0 f1", {{"f0", 2.5}, {"f1", -2.5}}},
    {"MulAddVar", {{"f0", 3}, {"f1", 2}}, "CmdMulAddVar f0 0 100 f1", {{"f0", 7}}},
    {"MulAddVar without factor slot is a set", {{"f0", 3}}, "CmdMulAddVar f0 0 100 0", {{"f0", 1}}},
    {"ModVar keeps the dividend's sign", {{"b1", -7}}, "CmdModVar b0 b1 0 300", {{"b0", -1}}},
    {"ModVar by a divisor truncating to 0 does nothing",
     {{"b0", 9}, {"b1", -7}},
     "CmdModVar b0 b1 0 50",
     {{"b0", 9}}},
    {"ModVar of the smallest integer by -1",
     {{"b0", 9}, {"b1", -2147483648.0}},
     "CmdModVar b0 b1 0 -100",
     {{"b0", 0}}},

    // Limits.
    {"AddVarMax below the limit", {{"f0", 1}}, "CmdAddVarMax f0 0 100 500", {{"f0", 2}}},
    {"AddVarMax stops at the limit", {{"f0", 4.5}}, "CmdAddVarMax f0 0 100 500", {{"f0", 5}}},
    {"AddVarMax with limit 0 never exceeds 0",
     {{"f0", -0.5}},
     "CmdAddVarMax f0 0 100 0",
     {{"f0", 0}}},
    {"AddVarMax negative limit is a lower limit",
     {{"f0", -9}},
     "CmdAddVarMax f0 0 100 -500",
     {{"f0", -5}}},
    {"SubVarMin stops at the lower limit", {{"f0", 1.5}}, "CmdSubVarMin f0 0 100 100", {{"f0", 1}}},
    {"SubVarMin negative limit is an upper limit",
     {{"f0", 1.5}},
     "CmdSubVarMin f0 0 100 -300",
     {{"f0", -3}}},
    {"ReduceTowardZero pushes 0 to the limit",
     {{"f0", 0}},
     "CmdReduceTowardZero f0 0 100 200",
     {{"f0", 2}}},
    {"ReduceTowardZero shrinks a negative value",
     {{"f0", -5}},
     "CmdReduceTowardZero f0 0 100 200",
     {{"f0", -4}}},
    {"ClampVar above", {{"f0", 9}}, "CmdClampVar f0 0 300", {{"f0", 3}}},
    {"ClampVar below", {{"f0", -9}}, "CmdClampVar f0 0 300", {{"f0", -3}}},

    // Bit operations.
    {"AndVar with a literal", {{"b1", 13}}, "CmdAndVar b0 b1 6 0", {{"b0", 4}}},
    {"OrVar with a literal", {{"b1", 13}}, "CmdOrVar b0 b1 6 0", {{"b0", 15}}},
    {"XorVar with a literal", {{"b1", 13}}, "CmdXorVar b0 b1 6 0", {{"b0", 11}}},
    {"AndVar from a slot", {{"b1", 12}, {"b2", 10}}, "CmdAndVar b0 b1 999 b2", {{"b0", 8}}},
    {"ShiftRight keeps the sign", {{"b0", -8}}, "CmdShiftRight b0 1 0", {{"b0", -4}}},
    {"ShiftRight count modulo 32", {{"b0", -8}}, "CmdShiftRight b0 33 b1", {{"b1", -4}}},
    {"ShiftLeft into another slot", {{"b0", 3}}, "CmdShiftLeft b0 2 b1", {{"b0", 3}, {"b1", 12}}},
    {"ShiftLeft wraps as a 32-bit word",
     {{"b0", 3}},
     "CmdShiftLeft b0 31 0",
     {{"b0", -2147483648.0}}},
    {"GetDigit units", {{"b0", 345}}, "CmdGetDigit b0 1 b1", {{"b1", 5}, {"cRetVal", 1}}},
    {"GetDigit hundreds", {{"b0", -345}}, "CmdGetDigit b0 3 b1", {{"b1", 3}, {"cRetVal", 1}}},
    {"GetDigit beyond the number",
     {{"b0", 345}, {"b1", 7}},
     "CmdGetDigit b0 4 b1",
     {{"b1", 0}, {"cRetVal", 0}}},
    {"GetDigit position outside the table",
     {{"b0", 345}, {"b1", 7}, {"cRetVal", 1}},
     "CmdGetDigit b0 11 b1",
     {{"b1", 0}, {"cRetVal", 0}}},

    // Comparisons: integers in hundredths for small values, floats otherwise.
    {"IfEqual 1.5 with literal 150 holds",
     {{"f0", 1.5}},
     "CmdIfEqual f0 0 150 0",
     {{"cRetVal", 0}}},
    {"IfEqual 0.29 with literal 29 fails",
     {{"cRetVal", 5}},
     "CmdSetVar f0 0 29\nCmdIfEqual f0 0 29 0",
     {{"cRetVal", 1}}},
    {"IfEqual integer with literal 100 times",
     {{"b0", 3}},
     "CmdIfEqual b0 0 300 0",
     {{"cRetVal", 0}}},
    {"IfEqual large values compare as floats",
     {{"f0", 5000}},
     "CmdIfEqual f0 0 500000 0",
     {{"cRetVal", 0}}},
    {"IfEqual slot operand", {{"b0", 4}, {"b1", 4}}, "CmdIfEqual b0 b1 0 0", {{"cRetVal", 0}}},
    {"IfNotEqual", {{"b0", 3}}, "CmdIfNotEqual b0 0 300 0", {{"cRetVal", 1}}},
    {"IfLessEqual on equal", {{"b0", 3}}, "CmdIfLessEqual b0 0 300 0", {{"cRetVal", 0}}},
    {"IfGreaterEqual on less", {{"b0", 2}}, "CmdIfGreaterEqual b0 0 300 0", {{"cRetVal", 1}}},
    {"IfLessEqual compares as floats",
     {{"f0", 0.29f}},
     "CmdIfLessEqual f0 0 29 0",
     {{"cRetVal", 0}}},
    {"IfLess holds", {{"b0", 2}}, "CmdIfLess b0 0 300 0", {{"cRetVal", 0}}},
    {"IfLess on equal fails", {{"b0", 3}}, "CmdIfLess b0 0 300 0", {{"cRetVal", 1}}},
    {"IfGreater holds", {{"b0", 4}}, "CmdIfGreater b0 0 300 0", {{"cRetVal", 0}}},
    {"IfLess failing jumps and keeps cRetVal",
     {{"b0", 5}, {"cRetVal", 9}},
     "CmdIfLess b0 0 300 3\n" MARK_FALL MARK_TAKEN,
     {{"b8", 1}, {"b9", 0}, {"cRetVal", 9}}},
    {"IfLess holding goes on",
     {{"b0", 1}, {"cRetVal", 9}},
     "CmdIfLess b0 0 300 3\n" MARK_FALL,
     {{"b9", 1}, {"cRetVal", 9}}},

    // Branches and loops.
    {"IfVarNonZero true jumps",
     {{"b0", 1}},
     "CmdIfVarNonZero b0 3 0\n" MARK_FALL MARK_TAKEN,
     {{"b8", 1}, {"b9", 0}}},
    {"IfVarNonZero false without target goes on",
     {},
     "CmdIfVarNonZero b0 3 0\n" MARK_FALL,
     {{"b9", 1}}},
    {"IfVarNonZero false jumps to a3",
     {},
     "CmdIfVarNonZero b0 0 3\n" MARK_FALL MARK_TAKEN,
     {{"b8", 1}, {"b9", 0}}},
    {"Goto literal", {}, "CmdGoto 3\n" MARK_FALL MARK_TAKEN, {{"b8", 1}, {"b9", 0}}},
    {"Goto from a slot",
     {{"b0", 3.9}},
     "CmdGoto 1 b0\n" MARK_FALL MARK_TAKEN,
     {{"b8", 1}, {"b9", 0}}},
    {"EndScript ends the run", {}, "CmdEndScript\n" MARK_TAKEN, {{"b8", 0}}},
    {"LoopCounter jumps three times then falls through",
     {},
     "CmdAddVar b1 0 100\nCmdLoopCounter b0 3 0 0",
     {{"b0", 3}, {"b1", 4}}},
    {"LoopCounter at the limit takes a4",
     {{"b0", 3}},
     "CmdLoopCounter b0 3 0 3\n" MARK_FALL MARK_TAKEN,
     {{"b0", 3}, {"b8", 1}}},
    {"GotoIfInRange inside",
     {{"b0", 2}},
     "CmdGotoIfInRange b0 2 5 3\n" MARK_FALL MARK_TAKEN,
     {{"b8", 1}, {"b9", 0}}},
    {"GotoIfInRange upper bound excluded",
     {{"b0", 5}},
     "CmdGotoIfInRange b0 2 5 3\n" MARK_FALL MARK_TAKEN,
     {{"b8", 0}, {"b9", 1}}},
    {"FirstRunBranch first run",
     {{"cNowFlg", 0}},
     "CmdFirstRunBranch 3 0\n" MARK_FALL MARK_TAKEN,
     {{"b8", 1}, {"cNowFlg", 1}}},
    {"FirstRunBranch later run",
     {{"cNowFlg", 1}},
     "CmdFirstRunBranch 0 3\n" MARK_FALL MARK_TAKEN,
     {{"b8", 1}, {"b9", 0}}},
    {"FirstRunBranch first run without target",
     {{"cNowFlg", 0}},
     "CmdFirstRunBranch 0 3\n" MARK_FALL MARK_TAKEN,
     {{"b9", 1}, {"cNowFlg", 1}}},

    // Auto-repeat counter: delay 2, period 2 (a4 = 1).
    {"RepeatCounter first held run reports",
     {{"b0", 1}},
     "CmdRepeatCounter b0 b1 2 1",
     {{"b1", -2}, {"cRetVal", 1}}},
    {"RepeatCounter during the delay",
     {{"b0", 1}, {"b1", -2}},
     "CmdRepeatCounter b0 b1 2 1",
     {{"b1", -1}, {"cRetVal", 0}}},
    {"RepeatCounter end of the delay",
     {{"b0", 1}, {"b1", -1}},
     "CmdRepeatCounter b0 b1 2 1",
     {{"b1", 1}, {"cRetVal", 1}}},
    {"RepeatCounter released resets",
     {{"b0", 0}, {"b1", 4}, {"cRetVal", 1}},
     "CmdRepeatCounter b0 b1 2 1",
     {{"b1", 0}, {"cRetVal", 0}}},

    // Random values with equal bounds, and a seeded draw.
    {"RandomVar between equal bounds", {}, "CmdRandomVar f0 150 150", {{"f0", 1.5}}},
    {"AddRandomVar between equal bounds", {{"f0", 2}}, "CmdAddRandomVar f0 100 100", {{"f0", 3}}},
    {"RandomBetweenVars between equal slots",
     {{"f1", -2.5}, {"f2", -2.5}},
     "CmdRandomBetweenVars f0 f1 f2",
     {{"f0", -2.5}}},
    {"SetRandomSeed then a draw",
     {},
     "CmdSetRandomSeed 5\nCmdRandomVar f0 0 10000",
     {{"f0", 675.0 / 4096}}},
    {"SetRandomSeed from a slot",
     {{"b0", 5}},
     "CmdSetRandomSeed 9 b0\nCmdRandomVar f0 0 10000",
     {{"f0", 675.0 / 4096}}},

    // Reading and writing other objects.
    {"SetOtherObjectVar on the running object",
     {{"b0", 1}},
     "CmdSetOtherObjectVar b1 0 700 b0",
     {{"b1", 7}}},
    {"GetObjectVar number of the object before",
     {{"b0", 5}},
     "CmdGetObjectVar b0 -1 cEvtID 0",
     {{"b0", 0}}},
    {"GetObjectVar number of the object after", {}, "CmdGetObjectVar b0 0 cEvtID 0", {{"b0", 2}}},
    {"GetObjectVar outside the table reads 0",
     {{"b0", 5}},
     "CmdGetObjectVar b0 999 b3 0",
     {{"b0", 0}}},
};

// Each row is a test of its own with a fresh fixture, so no variable carries over from one row to
// the next.
class FlowCommands : public ScriptFixture, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(FlowCommands, EndsWithExpectedVariables) {
  const FlowCase& c = GetParam();
  for (auto& [name, v] : c.start) Set(name, v);
  Script(kEvent, c.script);
  Run();
  // The expected fractions, such as 1.5 and 675 / 4096, have exact binary values, so a float
  // result can match them as a double.
  for (auto& [name, v] : c.expect) EXPECT_DOUBLE_EQ(Var(name), v) << name;
}

// Test names may hold only letters, digits and underscores and must be unique within the suite, so
// each other character of a title becomes an underscore.
INSTANTIATE_TEST_SUITE_P(Rows, FlowCommands, ::testing::ValuesIn(kFlowCases), [](const auto& info) {
  std::string n;
  // The cast matters because isalnum is undefined for a negative char.
  for (const char* p = info.param.title; *p; ++p)
    n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

// Random values: one number from the game generator per command, spread over [lo, hi).
class RandomCommands : public ScriptFixture {};

// A copy of the generator is stepped once beside each run. Equal states afterwards prove that the
// command drew exactly one number, which keeps later draws of a game in step.
TEST_F(RandomCommands, EachCommandDrawsOneNumberInItsRange) {
  // The bounds are in hundredths, so 100 and 300 mean 1 and 3. CmdAddRandomVar adds its draw to
  // the 10 set before each run, which gives 11 to 13.
  struct Row {
    const char* script;
    double lo, hi;
  } rows[] = {
      {"CmdRandomVar f0 100 300", 1, 3},
      {"CmdAddRandomVar f0 100 300", 11, 13},
      {"CmdRandomBetweenVars f0 f1 f2", -4, 4},
      {"CmdRandomVar f0 300 100", 1, 3},  // swapped bounds: (hi, lo]
  };
  for (const Row& row : rows) {
    Script(kEvent, row.script);
    for (int k = 0; k < 200; ++k) {
      // Set again for every run, because CmdAddRandomVar would otherwise keep adding to its last
      // result.
      Set("f0", 10);
      Set("f1", -4);
      Set("f2", 4);
      // Must be copied before Run(), which moves the real generator on.
      Random expected = e.random;
      int r = expected.Next();
      Run();
      double v = Var("f0");
      EXPECT_EQ(e.random.State(), expected.State()) << row.script;
      EXPECT_GE(v, row.lo) << row.script << " r=" << r;
      // Inclusive because of the row with swapped bounds: it starts at 3 and goes down, so a draw
      // of 0 gives exactly 3.
      EXPECT_LE(v, row.hi) << row.script << " r=" << r;
    }
  }
}

// Only the lower bound is kept as a 32-bit float; the upper one stays a double, which shows
// in the last bit of some draws (0.1 has no exact float).
TEST_F(RandomCommands, OnlyTheLowerBoundIsNarrowed) {
  struct Row {
    const char* script;
    // What the result is added to: 10 for CmdAddRandomVar, which starts from the f0 set below, and
    // 0 for CmdRandomVar, which overwrites it.
    double base;
  } rows[] = {{"CmdRandomVar f0 3 10", 0}, {"CmdAddRandomVar f0 3 10", 10}};
  for (const Row& row : rows) {
    Script(kEvent, row.script);
    // A fixed seed gives both rows the same 100 draws on every run, so a difference in the last
    // bit can be reproduced.
    e.random.Seed(1);
    // The lower bound goes through float and back to double, while the upper one stays a double.
    // Narrowing both, or neither, would change the last bit of some results.
    const double lo = static_cast<float>(3 * 0.01), hi = 10 * 0.01;
    for (int k = 0; k < 100; ++k) {
      Set("f0", 10);
      Random expected = e.random;
      int r = expected.Next();
      Run();
      // The whole sum is worked out in double and narrowed once at the end. Rounding an
      // intermediate step would defeat the exact comparison below.
      float want = static_cast<float>(row.base + (lo + r * (1.0 / 32768.0) * (hi - lo)));
      // An assertion, so the test stops at the first wrong draw instead of reporting up to 200 of
      // them.
      ASSERT_EQ(static_cast<float>(Var("f0")), want) << row.script << " draw " << k << " r=" << r;
    }
  }
}

TEST_F(RandomCommands, SeedCommandRepeatsASequence) {
  Script(kEvent, "CmdSetRandomSeed 5\nCmdRandomVar f0 0 10000\nCmdRandomVar f1 0 10000");
  Run();
  double a = Var("f0"), b = Var("f1");
  EXPECT_EQ(e.script.RandomSeed, 5);
  // Moves the generator elsewhere, so the repeated values can only come from the script's own seed
  // command.
  e.random.Seed(99);
  Run();
  EXPECT_EQ(Var("f0"), a);
  EXPECT_EQ(Var("f1"), b);
  // Guards the two checks above: a generator stuck on one value would pass them as well.
  EXPECT_NE(a, b);
}

// The seed comes from the slot when one is given, so 77 wins over the literal 5. With no slot and
// a literal of 0 it comes from the clock.
TEST_F(RandomCommands, SeedFromASlotAndFromTheClock) {
  Set("b0", 77);
  Script(kEvent, "CmdSetRandomSeed 5 b0");
  Run();
  EXPECT_EQ(e.script.RandomSeed, 77);
  Script(kEvent, "CmdSetRandomSeed 0");
  Run();
  EXPECT_GT(e.script.RandomSeed, 77);  // seconds since 1970
  // Seeding stores the seed itself as the generator's state, and this script draws nothing
  // afterwards, so the two must still be equal.
  EXPECT_EQ(e.random.State(), static_cast<uint32_t>(e.script.RandomSeed));
}

// Conditional calls.
class CallCommands : public ScriptFixture {
 protected:
  // Events 3 and 4 count their own calls by adding 1 to b3 and b4. A called event works on the
  // variables of the object that called it, so the tests read both counters from the runner.
  CallCommands() {
    Script(3, "CmdAddVar b3 0 100");
    Script(4, "CmdAddVar b4 0 100");
  }
};

TEST_F(CallCommands, CallEventIfPicksTheBranch) {
  // Both event numbers are checked before the flag picks one. With flag 1, "3 1" would choose
  // event 3, yet nothing runs because the unused branch names object 1. A 0 is accepted there and
  // means that the branch calls nothing.
  struct Row {
    double flag;
    const char* script;
    int b3, b4;
  } rows[] = {
      {1, "CmdCallEventIf b0 3 4", 1, 0},   {0, "CmdCallEventIf b0 3 4", 0, 1},
      {0, "CmdCallEventIf b0 3 0", 0, 0},  // no event in the false branch
      {1, "CmdCallEventIf b0 3 1", 0, 0},  // object 1 is no event: nothing at all
      {1, "CmdCallEventIf b0 3 999", 0, 0},
  };
  for (const Row& row : rows) {
    // The rows share one fixture, so the counters go back to 0 before each run.
    Set("b0", row.flag);
    Set("b3", 0);
    Set("b4", 0);
    Script(kEvent, row.script);
    Run();
    EXPECT_EQ(Var("b3"), row.b3) << row.script << " flag " << row.flag;
    EXPECT_EQ(Var("b4"), row.b4) << row.script << " flag " << row.flag;
  }
}

TEST_F(CallCommands, CallIfInRange) {
  // The range includes its lower bound and excludes its upper one: 2 calls the event and 5 does
  // not. In the last row 3 is in range, but the number to call is no event, so nothing happens.
  struct Row {
    double n;
    const char* script;
    int b3;
  } rows[] = {
      {2, "CmdCallIfInRange b0 2 5 3", 1},
      {5, "CmdCallIfInRange b0 2 5 3", 0},
      {1, "CmdCallIfInRange b0 2 5 3", 0},
      {3, "CmdCallIfInRange b0 2 5 1", 0},  // not an event object
  };
  for (const Row& row : rows) {
    Set("b0", row.n);
    Set("b3", 0);
    Script(kEvent, row.script);
    Run();
    EXPECT_EQ(Var("b3"), row.b3) << row.script << " n " << row.n;
  }
}

TEST_F(ScriptFixture, SetOtherObjectVarWritesTheNamedObject) {
  // Object numbers read from a slot are truncated, so 5.9 names object 5.
  Set("b0", 5.9);
  // The two commands name the object differently: CmdSetOtherObjectVar takes a slot holding its
  // number, while CmdSetVar takes the number itself as its last argument.
  Script(kEvent, "CmdSetOtherObjectVar b1 0 700 b0\nCmdSetVar b2 0 300 5");
  Run();
  EXPECT_EQ(Var("b1", 5), 7);
  EXPECT_EQ(Var("b2", 5), 3);
  // The write went to object 5 alone; the runner's own b1 keeps its 0.
  EXPECT_EQ(Var("b1"), 0);
}

// Writes to a number outside the table are dropped and reads from one give 0. Neither ends the
// script, which the last line shows by still adding 1 to b3.
TEST_F(ScriptFixture, ObjectNumbersOutsideTheTableNameNoObject) {
  Set("b0", 999);
  // Not 0, so that the 0 found after the run must have been written by a read.
  Set("b2", 5);
  Script(kEvent,
         "CmdSetVar b1 0 700 999\n"
         "CmdSetVar b1 0 700 -4\n"
         "CmdSetOtherObjectVar b1 0 700 b0\n"
         "CmdGetObjectVar b2 999 b1 0\n"
         "CmdGetObjectVar b2 0 b1 b0\n"
         "CmdAddVar b3 0 100");
  Run();
  // Runs up to and including kObjects, the scratch record behind the last object, so a stray write
  // that was diverted there would show too.
  for (int n = 0; n <= kObjects; ++n) EXPECT_EQ(Var("b1", n), 0) << n;
  EXPECT_EQ(Var("b2"), 0);
  EXPECT_EQ(Var("b3"), 1);
}

// With both targets 0 the command would not jump, so a run that went on would reach the mark and
// set b8. The run ends before the first-run flag is written, which leaves cNowFlg at 0.
TEST_F(ScriptFixture, FirstRunBranchEndsTheRunOfAStoppedObject) {
  SetWord(kRunner, field::cNowSt.offset, kStateStopped);
  Script(kEvent, "CmdFirstRunBranch 0 0\n" MARK_TAKEN);
  Run();
  EXPECT_EQ(Var("b8"), 0);
  EXPECT_EQ(Var("cNowFlg"), 0);
}

// The counter lives in b1 between runs. The first held run sets it to -10, the next nine raise it
// to -1, and run 10 reports again. From then on the period is the last argument plus one, here 5.
TEST_F(ScriptFixture, RepeatCounterRhythmWhileHeld) {
  // Delay 10, period 5: reports in the first run, 10 runs later, then every 5 runs.
  Set("b0", 1);
  Script(kEvent, "CmdRepeatCounter b0 b1 10 4");
  std::vector<int> reported;
  // Ends at run 29, just before the report that would be due in run 30.
  for (int run = 0; run < 30; ++run) {
    Run();
    if (Var("cRetVal") == 1) reported.push_back(run);
  }
  EXPECT_EQ(reported, (std::vector<int>{0, 10, 15, 20, 25}));
}

}  // namespace
