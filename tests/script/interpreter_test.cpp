// The run of an event script: jumps, the end of the run, calls, self-modifying lines, the
// motion routines and the guards against hostile script data.
#include <string>
#include <vector>

#include "script_fixture.h"

namespace {

class Interpreter : public ScriptFixture {};

// The move adds the velocity to the position once a frame. The line counter ends at 50, one past
// the last line, since empty lines are walked through. A `cScrCnt` of 7 keeps the first-run reset,
// which comes at 0, out of this test.
TEST_F(Interpreter, EmptyScriptStillMovesAndCounts) {
  Set("cXadd", 1.5);
  Set("cYadd", -2);
  Set("cZadd", 0.25);
  Set("cScrCnt", 7);
  MotionScript(e, kRunner);
  EXPECT_EQ(Var("cXnpos"), 1.5);
  EXPECT_EQ(Var("cYnpos"), -2);
  EXPECT_EQ(Var("cZnpos"), 0.25);
  EXPECT_EQ(Var("cScrCnt"), 8);
  EXPECT_EQ(Word(kRunner, field::LineCounter.offset), 50);
}

// The script runs and `cScrCnt` still goes up by one, from 1 to 2; just the movement is left out.
TEST_F(Interpreter, ScriptOnlyRoutineDoesNotMove) {
  Set("cXadd", 1.5);
  Script(kEvent, "CmdAddVar b0 0 100");
  MotionScriptOnly(e, kRunner);
  EXPECT_EQ(Var("cXnpos"), 0);
  EXPECT_EQ(Var("b0"), 1);
  EXPECT_EQ(Var("cScrCnt"), 2);
}

// The object moves before its script runs. In the first frame the velocity is still 0 when it is
// applied, and the 3 set by the script (literals are in hundredths) shows in the second.
TEST_F(Interpreter, VelocitySetByTheScriptMovesInTheNextFrame) {
  Script(kEvent, "CmdSetVar cXadd 0 300");
  MotionScript(e, kRunner);
  EXPECT_EQ(Var("cXnpos"), 0);
  MotionScript(e, kRunner);
  EXPECT_EQ(Var("cXnpos"), 3);
}

// The state holds back the movement and the counter, not the script, so a stopped object can still
// act through its lines.
TEST_F(Interpreter, StoppedObjectRunsItsScriptButNeitherMovesNorCounts) {
  SetWord(kRunner, field::cNowSt.offset, kStateStopped);
  Set("cXadd", 1);
  Script(kEvent, "CmdAddVar b0 0 100");
  MotionScript(e, kRunner);
  EXPECT_EQ(Var("cXnpos"), 0);
  EXPECT_EQ(Var("b0"), 1);
  EXPECT_EQ(Var("cScrCnt"), 1);
}

// The rows name the sprite itself, an object that is no event, and numbers outside the table. The
// check comes before everything else: even the velocity is not applied.
TEST_F(Interpreter, ObjectNamingANonEventDoesNothing) {
  struct Row {
    int32_t event;
  } rows[] = {{kRunner}, {3}, {-1}, {kObjects + 1}, {1 << 30}};
  for (const Row& row : rows) {
    SetWord(kRunner, field::EventObject.offset, row.event);
    Set("cXadd", 1);
    Set("cXnpos", 0);
    Set("cScrCnt", 4);
    MotionScript(e, kRunner);
    EXPECT_EQ(Var("cXnpos"), 0) << row.event;
    EXPECT_EQ(Var("cScrCnt"), 4) << row.event;
  }
}

// Object 0 is an ordinary event and must not be taken for "no event".
TEST_F(Interpreter, EventObjectZeroIsValid) {
  Script(0, "CmdAddVar b0 0 100");
  SetWord(kRunner, field::EventObject.offset, 0);
  Run();
  EXPECT_EQ(Var("b0"), 1);
}

TEST_F(Interpreter, JumpBackRunsTheLinesAfterTheTarget) {
  // Line 10 jumps back to 3 once; lines 3 to 9 run twice, line 11 after the second pass.
  Script(kEvent, [&] {
    std::string t;
    for (int n = 0; n < 3; ++n) t += "CmdAddVar b0 0 100\n";
    for (int n = 3; n < 10; ++n) t += "CmdAddVar b1 0 100\n";
    t += "CmdLoopCounter b3 1 3 0\n";  // line 10
    t += "CmdAddVar b2 0 100\n";       // line 11
    return t;
  }());
  Run();
  EXPECT_EQ(Var("b0"), 3);
  EXPECT_EQ(Var("b1"), 14);
  EXPECT_EQ(Var("b2"), 1);
}

// In the first row the two lines run three times, since b1 allows two jumps back, and the 48 lines
// from 2 to 49 follow: 3 + 3 + 48 = 54. A target outside 0 to 49 ends the run and is not moved to
// the nearest line, so only the jump itself is counted.
TEST_F(Interpreter, JumpTargets) {
  // `lines`: the lines the run ran, each pass through a line counted (the benchmarks' count).
  struct Row {
    const char* title;
    const char* script;
    int b0, b1;
    int64_t lines;
  } rows[] = {
      {"target 0 restarts within the run", "CmdAddVar b0 0 100\nCmdLoopCounter b1 2 0", 3, 2,
       3 + 3 + 48},
      {"target 50 ends the run", "CmdGoto 50\nCmdAddVar b0 0 100", 0, 0, 1},
      {"target far above ends the run", "CmdGoto 2147483647\nCmdAddVar b0 0 100", 0, 0, 1},
      {"negative target ends the run", "CmdGoto -5\nCmdAddVar b0 0 100", 0, 0, 1},
      {"smallest target ends the run", "CmdGoto -2147483648\nCmdAddVar b0 0 100", 0, 0, 1},
      {"target 49 runs the last line", "CmdGoto 49", 0, 0, 2},
  };
  for (const Row& row : rows) {
    Set("b0", 0);
    Set("b1", 0);
    Script(kEvent, row.script);
    // `LinesRun` keeps adding up over all runs, so a row is measured by the difference.
    const int64_t before = e.script.LinesRun;
    Run();
    EXPECT_EQ(Var("b0"), row.b0) << row.title;
    EXPECT_EQ(Var("b1"), row.b1) << row.title;
    EXPECT_EQ(e.script.LinesRun - before, row.lines) << row.title;
  }
}

// A bare number is taken as the opcode. One that names no command counts as an empty line and does
// not end the run.
TEST_F(Interpreter, UnknownOpcodesAreSkipped) {
  Script(kEvent, "-1\n259\n2147483647\nCmdAddVar b0 0 100");
  Run();
  EXPECT_EQ(Var("b0"), 1);
}

TEST_F(Interpreter, CallReturnsToTheNextLineWhateverTheCalledLinesDid) {
  Script(3,
         "CmdAddVar b1 0 100\nCmdGoto 4\nCmdAddVar b9 0 100\nCmdAddVar b9 0 100\n"
         "CmdEndScript\nCmdAddVar b9 0 100");
  Script(kEvent, "CmdCallEvent 3\nCmdAddVar b2 0 100\nCmdCallEvent 0 f5\nCmdAddVar b2 0 100");
  Set("f5", 3.9);  // a slot holding 3.9 names event 3
  Run();
  EXPECT_EQ(Var("b1"), 2);
  EXPECT_EQ(Var("b2"), 2);
  EXPECT_EQ(Var("b9"), 0);
}

TEST_F(Interpreter, CallOnLineTwelveGoesOnWithLineThirteen) {
  Script(3, "CmdGoto 40\nCmdEndScript");
  std::string s;
  for (int n = 0; n < 12; ++n) s += "0\n";
  s += "CmdCallEvent 3\nCmdSetVar b0 cRetVal 0\nCmdSetVar b1 0 100";
  Script(kEvent, s);
  Set("cRetVal", 4);
  Run();
  EXPECT_EQ(Var("b0"), 4);
  EXPECT_EQ(Var("b1"), 1);
}

// A call that names no event is passed over and the run goes on, unlike a call that is nested too
// deep, which ends the whole run.
TEST_F(Interpreter, CallToANonEventDoesNothing) {
  Script(kEvent, "CmdCallEvent 1\nCmdCallEvent 999\nCmdCallEvent -3\nCmdAddVar b0 0 100");
  Run();
  EXPECT_EQ(Var("b0"), 1);
}

TEST_F(Interpreter, NestedCallsAndRecursion) {
  // Event 3 calls event 4 which calls event 3 again until b0 counts to 5.
  Script(3, "CmdAddVar b0 0 100\nCmdCallEvent 4\nCmdAddVar b2 0 100");
  Script(4, "CmdIfGreaterEqual b0 0 500 3\nCmdEndScript\nCmdEndScript\nCmdCallEvent 3");
  Script(kEvent, "CmdCallEvent 3\nCmdAddVar b3 0 100");
  Run();
  EXPECT_EQ(Var("b0"), 5);
  EXPECT_EQ(Var("b2"), 5);
  EXPECT_EQ(Var("b3"), 1);
}

TEST_F(Interpreter, ScriptThatRewritesItsOwnLinesRunsTheNewOnes) {
  // Line 0 writes opcode 8 over line 2's opcode word (record offset 0x2C, which the
  // variable cActEvt names) of its own event object.
  Set("b0", kEvent);
  Script(kEvent,
         "CmdSetOtherObjectVar cActEvt 0 800 b0\n"  // opcode 8 into line 2
         "CmdAddVar b1 0 100\n"
         "CmdAddVar b1 0 100\n"
         "CmdAddVar b1 0 100");
  Run();
  EXPECT_EQ(Word(kEvent, 0x2C), 8);
  EXPECT_EQ(Var("b1"), 1);
}

TEST_F(Interpreter, EndInsideACallEndsOnlyTheCall) {
  Script(3, "CmdEndScript\nCmdAddVar b9 0 100");
  Script(kEvent, "CmdCallEvent 3\nCmdAddVar b0 0 100");
  Run();
  EXPECT_EQ(Var("b0"), 1);
  EXPECT_EQ(Var("b9"), 0);
}

TEST_F(Interpreter, EndlessLoopEndsAtTheLineLimitAndSaysSoOnce) {
  Script(kEvent, "CmdAddVar b0 0 100\nCmdGoto 0");
  testing::internal::CaptureStderr();
  Run();
  Run();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(e.script.MaxRunLines, 10000000);
  // The run stops once the limit is passed, so 10000001 lines run. The odd ones are the additions,
  // which makes 5000001 in each of the two runs.
  EXPECT_EQ(Var("b0"), 2.0 * (e.script.MaxRunLines / 2 + 1));
  // Equal first and last positions mean at most one message, but they are also equal when there is
  // none, hence the check after it.
  EXPECT_EQ(err.find("too many lines"), err.rfind("too many lines"));
  EXPECT_NE(err.find("too many lines"), std::string::npos);
  // A run cut short still counts as a frame: two runs take the counter from 1 to 3.
  EXPECT_EQ(Var("cScrCnt"), 3);
  // The next script runs normally again.
  Script(kEvent, "CmdAddVar b1 0 100");
  Run();
  EXPECT_EQ(Var("b1"), 1);
}

TEST_F(Interpreter, EndlessRecursionEndsAtTheDepthLimitAndSaysSoOnce) {
  Script(3, "CmdAddVar b0 0 100\nCmdCallEvent 3\nCmdAddVar b9 0 100");
  Script(kEvent, "CmdCallEvent 3\nCmdAddVar b1 0 100");
  testing::internal::CaptureStderr();
  Run();
  Run();
  std::string err = testing::internal::GetCapturedStderr();
  // The runner's own script takes one level, so event 3 is entered one time less than the limit in
  // each run. The limit ends the whole run: no line after any of the calls is reached, in event 3
  // or in the caller.
  EXPECT_EQ(Var("b0"), 2.0 * (kMaxCallDepth - 1));
  EXPECT_EQ(Var("b9"), 0);
  EXPECT_EQ(Var("b1"), 0);
  EXPECT_NE(err.find("nested"), std::string::npos);
  EXPECT_EQ(err.find("nested"), err.rfind("nested"));
  // The depth must be back at 0 after the abort, or the following runs would start with fewer
  // levels left.
  EXPECT_EQ(e.script.CallDepth, 0);
  Script(kEvent, "CmdAddVar b1 0 100");
  Run();
  EXPECT_EQ(Var("b1"), 1);
}

// There is no value to compare; the test passes when all these calls return.
TEST_F(Interpreter, RunningObjectOutsideTheTableDoesNothing) {
  MotionScript(e, -1);
  MotionScript(e, kObjects + 1);
  MotionScriptOnly(e, 1 << 30);
  RunEventScript(e, kRunner, 1000);
  SUCCEED();
}

// The lines belong to the event, but the variables are those of the object that runs it. The same
// script takes b0 from 0 to 1 in one sprite and from 10 to 11 in the other.
TEST_F(Interpreter, ManyRunnersShareOneEvent) {
  MakeSprite(5, kEvent);
  Set("b0", 10, 5);
  Script(kEvent, "CmdAddVar b0 0 100\nCmdSetVar cRetVal b0");
  Run();
  MotionScriptOnly(e, 5);
  EXPECT_EQ(Var("b0"), 1);
  EXPECT_EQ(Var("b0", 5), 11);
  EXPECT_EQ(Var("cRetVal", 5), 11);
  EXPECT_EQ(Var("cRetVal"), 1);
}

}  // namespace

namespace {

TEST_F(Interpreter, FirstRunResetsBeforeTheObjectMoves) {
  SetWord(kRunner, field::cInitX.offset, 5);
  Set("cXnpos", 100);
  Set("cXadd", 1);
  Set("cScrCnt", 0);
  Script(kEvent, "CmdSetVar b0 cXnpos");
  MotionScript(e, kRunner);
  // With the velocity of 1 still in place the script would read 6 here.
  EXPECT_EQ(Var("b0"), 5);  // the reset cleared the velocity before it applied
  EXPECT_EQ(Var("cXnpos"), 5);
  EXPECT_EQ(Var("cScrCnt"), 2);
}

// The reset puts the object back at its start position but does not restart the script: the line
// after it runs and reads 7, not the 50 set before.
TEST_F(Interpreter, ResetCommandRestartsTheRunningObject) {
  SetWord(kRunner, field::cInitX.offset, 7);
  Script(kEvent, "CmdSetVar cXnpos 0 5000\nResetObject\nCmdSetVar b0 cXnpos");
  Run();
  EXPECT_EQ(Var("b0"), 7);
}

}  // namespace

namespace {

// Ten frames of a sprite whose script starts it moving right on its first run and turns it
// a step every frame: the velocity set in frame 1 moves it from frame 2 on.
TEST_F(Interpreter, SpriteMovedAndTurnedByItsScriptOverTenFrames) {
  Set("cScrCnt", 0);
  SetWord(kRunner, field::cInitX.offset, 100);
  SetWord(kRunner, field::cInitY.offset, 40);
  Script(kEvent,
         "CmdFirstRunBranch 0 3\n"
         "CmdSetVar cXadd 0 250\n"  // 2.5 pixels a frame
         "CmdSetVar cYadd 0 -100\n"
         "CmdAddVar dAngle 0 100\n");
  std::vector<double> xs;
  for (int frame = 0; frame < 10; ++frame) {
    MotionScript(e, kRunner);
    xs.push_back(Var("cXnpos"));
  }
  EXPECT_EQ(xs.front(), 100);
  // The first frame leaves x at 100 and the other nine add 2.5 each. These values are exact in
  // binary, so comparing for equality is sound.
  for (size_t k = 1; k < xs.size(); ++k) EXPECT_EQ(xs[k] - xs[k - 1], 2.5) << "frame " << k;
  EXPECT_EQ(Var("cYnpos"), 40 - 9);
  EXPECT_EQ(Var("dAngle"), 10);
  EXPECT_EQ(Var("cScrCnt"), 11);
}

}  // namespace

namespace {

// Hostile script data: random opcodes with arguments drawn from the edges of every range
// (slots, objects, lines, literals) must never read or write outside the tables.
TEST_F(Interpreter, RandomLinesStayInsideTheTables) {
  static constexpr int32_t kEdges[] = {0,
                                       1,
                                       2,
                                       3,
                                       7,
                                       9,
                                       49,
                                       50,
                                       -1,
                                       -2,
                                       100,
                                       163,
                                       600,
                                       679,
                                       680,
                                       999,
                                       1 << 24,
                                       INT32_MIN,
                                       INT32_MAX,
                                       INT32_MIN + 1,
                                       INT32_MAX - 1};
  // Random jumps often form endless loops, and a low limit keeps the 300 rounds short.
  e.script.MaxRunLines = 2000;
  // The fixed seed gives the same scripts on every run, so a failing round can be repeated.
  Random pick;
  pick.Seed(12345);
  auto edge = [&] { return kEdges[pick.Next() % std::size(kEdges)]; };
  testing::internal::CaptureStderr();
  for (int round = 0; round < 300; ++round) {
    for (int ev : {kEvent, 3}) {
      ObjectRecord& r = Obj(ev);
      for (int n = 0; n < 50; ++n) {
        int32_t op = pick.Next() % 4 == 0 ? edge() : pick.Next() % kCommandCount;
        // An opcode out of range would just be skipped and leave its arguments unused, so a real
        // command takes its place.
        if (op < 0 || op >= kCommandCount) op = 14;
        r.SetLine(n, {op, edge(), edge(), edge(), edge()});
      }
      // The random commands write to objects too, so both events and the sprite are set up afresh
      // in each round whatever the round before did to them.
      r.SetKind(kKindEvent);
    }
    MakeSprite(kRunner, kEvent);
    MotionScript(e, kRunner);
    // However a round ended, by its last line or by one of the limits, no call may stay open.
    EXPECT_EQ(e.script.CallDepth, 0);
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
