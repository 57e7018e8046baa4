// Object state commands: kill, stop, start, pause, resume and the branches on state; finding,
// counting and stopping sprites; stretch size, hit box, scene change and quit. Each row
// starts a few objects, runs some lines for object 1 and checks the objects afterwards.
#include "object_fixture.h"

namespace {

// Runs short scripts against a handful of objects and compares object and engine fields with
// expected values. Two tables of rows feed parameterised suites, which hand each row to the
// fixture's RunCase. The pause mapping instead calls the handlers directly, so that it can cover
// many kind and motion type pairs in one test. The scene change and quit tests load a script, run
// it and look at the engine's own fields, adding a last line that shows whether the run went on.
// The final test ties command names to handlers through the opcode table.
constexpr double kKilled = kStateKilled, kStopped = kStateStopped, kActive = kStateActive;

// Lines used by the branch rows: "taken" marks b8, "fell through" marks b9.
#define MARK_FALL "CmdSetVar b9 0 100\nCmdEndScript\n"
#define MARK_TAKEN "CmdSetVar b8 0 100\n"

const ObjCase kStateCases[] = {
    // Kill.
    {"Kill a sprite marks it for its first-run branch",
     {{5, "kind", 1}, {5, "state", kActive}, {5, "cScrCnt", 7}},
     "CmdKillObject 5",
     {{5, "state", kKilled}, {5, "cNowFlg", 2}, {5, "cScrCnt", 7}}},
    {"Kill with the clear flag restarts its script",
     {{5, "kind", 12}, {5, "state", kActive}, {5, "cScrCnt", 7}},
     "CmdKillObject 5 1",
     {{5, "state", kKilled}, {5, "cNowFlg", 2}, {5, "cScrCnt", 0}}},
    {"Kill of a killed object changes nothing",
     {{5, "kind", 1}, {5, "state", kKilled}, {5, "cScrCnt", 7}, {5, "cNowFlg", 1}},
     "CmdKillObject 5 1",
     {{5, "state", kKilled}, {5, "cNowFlg", 1}, {5, "cScrCnt", 7}}},
    {"Kill of an emitter clears its derived values",
     {{5, "kind", 15}, {5, "state", kActive}, {5, "emReady", 1}, {5, "cNowFlg", 9}},
     "CmdKillObject 5 1",
     {{5, "state", kKilled}, {5, "emReady", 0}, {5, "cNowFlg", 9}}},
    {"Kill of another kind changes only its state",
     {{5, "kind", 3}, {5, "state", kActive}, {5, "cScrCnt", 7}, {5, "cNowFlg", 9}},
     "CmdKillObject 5 1",
     {{5, "state", kKilled}, {5, "cScrCnt", 7}, {5, "cNowFlg", 9}}},
    {"Kill 0 is the running object and the run goes on",
     {},
     "CmdKillObject 0\nCmdSetVar b0 0 100",
     {{1, "state", kKilled}, {1, "b0", 1}}},
    {"Kill target from a slot",
     {{6, "kind", 1}, {6, "state", kActive}, {5, "state", kActive}, {1, "b1", 6}},
     "CmdKillObject 5 0 b1",
     {{6, "state", kKilled}, {5, "state", kActive}}},
    {"Kill outside the table does nothing",
     {{0, "state", kActive}, {1, "b1", -3}},
     "CmdKillObject 999\nCmdKillObject 5 0 b1\nCmdKillObject -1",
     {{0, "state", kActive}, {1, "state", kActive}}},

    // Stop.
    {"Stop keeps the flags",
     {{5, "kind", 1}, {5, "state", kActive}, {5, "cScrCnt", 7}, {5, "cNowFlg", 1}},
     "CmdStopObject 5",
     {{5, "state", kStopped}, {5, "cScrCnt", 7}, {5, "cNowFlg", 1}}},
    {"Stop with the clear flag",
     {{5, "kind", 11}, {5, "state", kActive}, {5, "cScrCnt", 7}},
     "CmdStopObject 5 1",
     {{5, "state", kStopped}, {5, "cScrCnt", 0}}},
    {"Stop of a stopped object changes nothing",
     {{5, "kind", 1}, {5, "state", kStopped}, {5, "cScrCnt", 7}},
     "CmdStopObject 5 1",
     {{5, "cScrCnt", 7}}},
    {"Stop of a paused emitter clears its derived values",
     {{5, "kind", 16}, {5, "state", kActive}, {5, "emReady", 1}},
     "CmdStopObject 5 1",
     {{5, "state", kStopped}, {5, "emReady", 0}}},

    // Start.
    {"Start records the starter",
     {{5, "kind", 1}, {5, "state", kStopped}, {5, "cInitX", 40}, {5, "cXnpos", 3}},
     "CmdStartObject 5",
     {{5, "state", kActive}, {5, "cActEvt", 1}, {5, "cXnpos", 3}}},
    {"Start with the reset flag restarts from the initial fields",
     {{5, "kind", 1}, {5, "state", kKilled}, {5, "cInitX", 40}, {5, "cXnpos", 3}},
     "CmdStartObject 5 1",
     {{5, "state", kActive}, {5, "cXnpos", 40}, {5, "cXpos", 40}, {5, "cScrCnt", 1}}},
    {"Start of an active object changes nothing",
     {{5, "kind", 1}, {5, "state", kActive}, {5, "cInitX", 40}, {5, "cActEvt", 9}},
     "CmdStartObject 5 1",
     {{5, "cActEvt", 9}, {5, "cXnpos", 0}}},
    {"Start of itself keeps its starter",
     {{1, "state", kStopped}, {1, "cActEvt", 9}},
     "CmdStartObject 0",
     {{1, "state", kActive}, {1, "cActEvt", 9}}},
    {"Start of an emitter does not reset it",
     {{5, "kind", 15}, {5, "state", kStopped}, {5, "emReady", 1}, {5, "cXnpos", 3}},
     "CmdStartObject 5 1",
     {{5, "state", kActive}, {5, "emReady", 0}, {5, "cXnpos", 3}, {5, "cActEvt", 0}}},

    // Pause and resume.
    {"Pause an emitter",
     {{5, "kind", 15}, {5, "state", kActive}},
     "CmdPauseObject 5",
     {{5, "kind", 16}}},
    {"Resume an emitter",
     {{5, "kind", 16}, {5, "state", kStopped}},
     "CmdResumeObject 5",
     {{5, "kind", 15}}},
    {"Pause of a killed object does nothing",
     {{5, "kind", 1}, {5, "state", kKilled}, {5, "motion", 1}},
     "CmdPauseObject 5",
     {{5, "motion", 1}}},
    {"Pause of another kind does nothing",
     {{5, "kind", 3}, {5, "state", kActive}, {5, "motion", 1}},
     "CmdPauseObject 5",
     {{5, "motion", 1}}},
    {"Pause target from a slot",
     {{5, "kind", 1}, {5, "state", kActive}, {5, "motion", 1}, {1, "b1", 5}},
     "CmdPauseObject 9 b1",
     {{5, "motion", 4}}},
    {"Pause 0 pauses every other object but not the running one",
     {{1, "motion", 1},
      {0, "kind", 1},
      {0, "state", kActive},
      {0, "motion", 0},
      {5, "kind", 13},
      {5, "state", kStopped},
      {5, "motion", 3},
      {6, "kind", 1},
      {6, "state", kKilled},
      {6, "motion", 1},
      {7, "kind", 15},
      {7, "state", kActive},
      {32, "kind", 1},
      {32, "state", kActive},
      {32, "motion", 1}},
     "CmdPauseObject 0",
     {{1, "motion", 1},
      {0, "motion", 11},
      {5, "motion", 5},
      {6, "motion", 1},
      {7, "kind", 16},
      {32, "motion", 1}}},
    {"Resume 0 resumes every other object",
     {{1, "motion", 4},
      {5, "kind", 1},
      {5, "state", kActive},
      {5, "motion", 9},
      {7, "kind", 16},
      {7, "state", kActive}},
     "CmdResumeObject 0",
     {{1, "motion", 4}, {5, "motion", 8}, {7, "kind", 15}}},

    // Branches on state.
    {"IfObjectActive taken",
     {{5, "state", kActive}},
     "CmdIfObjectActive 3 0 5\n" MARK_FALL MARK_TAKEN,
     {{1, "b8", 1}, {1, "b9", 0}}},
    {"IfObjectActive optional branch",
     {{5, "state", kStopped}},
     "CmdIfObjectActive 0 3 5\n" MARK_FALL MARK_TAKEN,
     {{1, "b8", 1}, {1, "b9", 0}}},
    {"IfObjectActive falls through without a second line",
     {{5, "state", kStopped}},
     "CmdIfObjectActive 3 0 5\n" MARK_FALL MARK_TAKEN,
     {{1, "b8", 0}, {1, "b9", 1}}},
    {"IfObjectActive at line 0 restarts the script in the same run",
     {},
     "CmdAddVar b0 0 100\nCmdGotoIfInRange b0 2 99 3\nCmdIfObjectActive 0 0 0",
     {{1, "b0", 2}}},
    {"GotoIfObjectStopped target from a slot",
     {{6, "state", kStopped}, {1, "b1", 6}},
     "CmdGotoIfObjectStopped 3 0 5 b1\n" MARK_FALL MARK_TAKEN,
     {{1, "b8", 1}, {1, "b9", 0}}},
    {"GotoIfObjectKilled on the running object",
     {{1, "state", kKilled}},
     "CmdGotoIfObjectKilled 3 0 0\n" MARK_FALL MARK_TAKEN,
     {{1, "b8", 1}, {1, "b9", 0}}},
    {"GotoIfObjectKilled leaves cRetVal",
     {{5, "state", kActive}, {1, "cRetVal", 7}},
     "CmdGotoIfObjectKilled 3 0 5\n" MARK_FALL MARK_TAKEN,
     {{1, "b9", 1}, {1, "cRetVal", 7}}},
    {"A branch on an object outside the table takes neither line",
     {},
     "CmdGotoIfObjectKilled 3 2 999\nCmdSetVar b9 0 100\n" MARK_TAKEN,
     {{1, "b8", 1}, {1, "b9", 1}}},

    // Size and hit box.
    {"ZoomPercent in whole percent",
     {{1, "cellW", 32}, {1, "cellH", 16}},
     "CmdSetZoomPercent 150",
     {{1, "dSXsiz", 48}, {1, "dSYsiz", 24}}},
    {"ZoomPercent below 0 counts as 0",
     {{1, "cellW", 32}, {1, "cellH", 16}, {1, "dSXsiz", 5}},
     "CmdSetZoomPercent -5",
     {{1, "dSXsiz", 0}, {1, "dSYsiz", 0}}},
    {"ZoomPercent from a slot truncates",
     {{1, "cellW", 10}, {1, "cellH", 30}, {1, "f0", 55}},
     "CmdSetZoomPercent 150 f0",
     {{1, "dSXsiz", 5}, {1, "dSYsiz", 16}}},
    {"SetHitBox takes plain integers",
     {},
     "CmdSetHitBox -2 3 40 50",
     {{1, "cHitX1", -2}, {1, "cHitY1", 3}, {1, "cHitX2", 40}, {1, "cHitY2", 50}}},
};

// WithParamInterface adds GetParam to a fixture that already derives from a gtest test class.
// Gtest builds a new fixture for each row, so objects changed by one row do not carry over to the
// next and the rows can stand in any order.
class ObjectStateCommands : public ObjectFixture, public ::testing::WithParamInterface<ObjCase> {};

TEST_P(ObjectStateCommands, EndsWithExpectedObjects) { RunCase(GetParam()); }

// The lambda replaces gtest's numeric suffix with a name made from the row's title, so a failure
// points to its row. Gtest accepts only letters, digits and underscores in such names and needs
// them unique within the suite, so two rows must not have titles that RowName turns into the same
// text.
INSTANTIATE_TEST_SUITE_P(Rows, ObjectStateCommands, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return RowName(info.param.title); });

// Every motion type a pause changes, and back.
class PauseMap : public ObjectFixture {};

// Takes each kind through each pair: pause from the running type, check the paused type, resume,
// then check that the first type is back. For example, 8 becomes 9 and then 8 again. The checks
// are EXPECTs, so one wrong pair does not hide the others.
TEST_F(PauseMap, PauseAndResumeMapMotionTypes) {
  // No number stands in two different pairs, so a paused type alone is enough to tell which
  // running type to restore. Types 2 and 10 map to themselves: neither pause nor resume changes
  // them. A new pair has to keep this one-to-one, or the resume check below cannot hold for both
  // types that share a paused value.
  const struct {
    int32_t running, paused;
  } kMap[] = {{0, 11}, {1, 4}, {3, 5}, {6, 7}, {8, 9}, {2, 2}, {10, 10}};
  // Kinds 15 and 16 are left out because an emitter is paused by switching its kind from 15 to 16,
  // not through its motion type; kStateCases has rows for that. Kind 3 is left out because a pause
  // does not touch it.
  for (int32_t kind : {1, 11, 12, 13, 14}) {
    for (const auto& m : kMap) {
      // The object is set up afresh for every pair, and in an active state, since a pause ignores
      // a killed object. The kind is set after this call so that the loop's kind is the one in
      // force when the handler runs.
      Pooled(5, kStateActive);
      Obj(5).SetKind(kind);
      Obj(5).Set(field::MotionType, m.running);
      // The target has to be a real number here: 0 would mean every object except the running one,
      // not the runner itself as it does for CmdKillObject.
      CmdPauseObject(e, kRunner, 5, 0, 0, 0);
      EXPECT_EQ(Obj(5).Get(field::MotionType), m.paused)
          << "kind " << kind << " from " << m.running;
      // Works on the type the pause has just left, so it must follow the pause without a new setup
      // in between. If the pause gave a wrong type, this step may fail too; look at the first
      // message for the pair.
      CmdResumeObject(e, kRunner, 5, 0, 0, 0);
      EXPECT_EQ(Obj(5).Get(field::MotionType), m.running) << "kind " << kind << " back";
      // For these kinds the pause shows in the motion type alone. The state word stays active
      // throughout, so code that looks only at the state cannot tell a paused object from a moving
      // one.
      EXPECT_EQ(Obj(5).State(), kStateActive);
    }
  }
}

// Ranges include both ends and may reach beyond the table. In the tie row objects 4, 6 and 7 lie
// at offsets (-5, 0), (-4, -3) and (3, 4) from the runner, all at distance 5, so the lowest number
// wins. In the centres row object 5 at 14 plus 4 shares the runner's centre of 10 plus 8, although
// object 4 has the same position as the runner. Had cRetVal been read before it was cleared, the
// excluded-slot row would skip object 3 and give 4. From FindNearestOnLayer, 0 can mean object 0
// as well as nothing found.
const ObjCase kFindCases[] = {
    {"FindKilled takes the first killed sprite",
     {{3, "kind", 1},
      {3, "state", kStopped},
      {4, "kind", 10},
      {4, "state", kKilled},
      {5, "kind", 1},
      {5, "state", kKilled},
      {6, "kind", 1},
      {6, "state", kKilled}},
     "CmdFindKilledObject 3 9",
     {{1, "cRetVal", 5}}},
    {"FindStopped takes the first stopped sprite",
     {{3, "kind", 1}, {3, "state", kKilled}, {5, "kind", 1}, {5, "state", kStopped}},
     "CmdFindStoppedObject 3 9",
     {{1, "cRetVal", 5}}},
    {"FindStopped without one gives 0",
     {{1, "cRetVal", 7}, {5, "kind", 1}, {5, "state", kStopped}},
     "CmdFindStoppedObject 6 9",
     {{1, "cRetVal", 0}}},
    {"FindKilled over a range beyond the table",
     {{31, "kind", 1}, {31, "state", kKilled}},
     "CmdFindKilledObject -40 5000",
     {{1, "cRetVal", 31}}},
    {"FindKilled over an empty range",
     {{1, "cRetVal", 7}, {5, "kind", 1}, {5, "state", kKilled}},
     "CmdFindKilledObject 9 3",
     {{1, "cRetVal", 0}}},

    // Nearest: the running object's centre is (10, 10).
    {"FindNearest with a3 0 never gives object 0",
     {{1, "cXnpos", 10},
      {1, "cYnpos", 10},
      {0, "kind", 1},
      {0, "state", kActive},
      {0, "cXnpos", 10},
      {0, "cYnpos", 10},
      {5, "kind", 1},
      {5, "state", kActive},
      {5, "cXnpos", 40},
      {5, "cYnpos", 10}},
     "CmdFindNearestObject 0 9 0",
     {{1, "cRetVal", 1}}},
    {"FindNearest takes the running object itself unless excluded",
     {{1, "cXnpos", 10},
      {1, "cYnpos", 10},
      {1, "b1", 1},
      {5, "kind", 1},
      {5, "state", kActive},
      {5, "cXnpos", 40},
      {5, "cYnpos", 10}},
     "CmdFindNearestObject 0 9 b1",
     {{1, "cRetVal", 5}}},
    {"FindNearest tie gives the lower number",
     {{1, "cXnpos", 10},
      {1, "cYnpos", 10},
      {7, "kind", 1},
      {7, "state", kActive},
      {7, "cXnpos", 13},
      {7, "cYnpos", 14},
      {4, "kind", 1},
      {4, "state", kActive},
      {4, "cXnpos", 5},
      {4, "cYnpos", 10},
      {6, "kind", 1},
      {6, "state", kActive},
      {6, "cXnpos", 6},
      {6, "cYnpos", 7}},
     "CmdFindNearestObject 2 9 0",
     {{1, "cRetVal", 4}}},
    {"FindNearest compares centres",
     {{1, "cXnpos", 10},
      {1, "cYnpos", 10},
      {1, "centX", 8},
      {1, "centY", 8},
      {4, "kind", 1},
      {4, "state", kActive},
      {4, "cXnpos", 10},
      {4, "cYnpos", 10},
      {5, "kind", 1},
      {5, "state", kActive},
      {5, "cXnpos", 14},
      {5, "cYnpos", 14},
      {5, "centX", 4},
      {5, "centY", 4}},
     "CmdFindNearestObject 2 9 0",
     {{1, "cRetVal", 5}}},
    {"FindNearest skips stopped sprites and other kinds",
     {{1, "cXnpos", 10},
      {1, "cYnpos", 10},
      {4, "kind", 1},
      {4, "state", kStopped},
      {4, "cXnpos", 10},
      {4, "cYnpos", 10},
      {5, "kind", 11},
      {5, "state", kActive},
      {5, "cXnpos", 10},
      {5, "cYnpos", 10},
      {6, "kind", 1},
      {6, "state", kActive},
      {6, "cXnpos", 90},
      {6, "cYnpos", 10}},
     "CmdFindNearestObject 2 9 0",
     {{1, "cRetVal", 6}}},
    // cRetVal is cleared before the slot argument is read, so naming cRetVal reads 0.
    {"FindNearest clears cRetVal before reading the excluded slot",
     {{1, "cXnpos", 10},
      {1, "cYnpos", 10},
      {1, "cRetVal", 3},
      {3, "kind", 1},
      {3, "state", kActive},
      {3, "cXnpos", 11},
      {3, "cYnpos", 10},
      {4, "kind", 1},
      {4, "state", kActive},
      {4, "cXnpos", 30},
      {4, "cYnpos", 10}},
     "CmdFindNearestObject 2 9 cRetVal",
     {{1, "cRetVal", 3}}},
    {"FindNearestOnLayer clears cRetVal before reading the layer slot",
     {{1, "cXnpos", 10},
      {1, "cYnpos", 10},
      {1, "cRetVal", 2},
      {3, "kind", 1},
      {3, "state", kActive},
      {3, "dLayer", 2},
      {3, "cXnpos", 11},
      {3, "cYnpos", 10},
      {4, "kind", 1},
      {4, "state", kActive},
      {4, "cXnpos", 30},
      {4, "cYnpos", 10}},
     "CmdFindNearestOnLayer 2 9 0 cRetVal",
     {{1, "cRetVal", 4}}},
    {"FindNearest without candidates gives 0",
     {{1, "cRetVal", 7}},
     "CmdFindNearestObject 2 9 0",
     {{1, "cRetVal", 0}}},
    {"FindNearestOnLayer keeps to the layer",
     {{1, "cXnpos", 10},
      {1, "cYnpos", 10},
      {1, "dLayer", 2},
      {4, "kind", 1},
      {4, "state", kActive},
      {4, "cXnpos", 11},
      {4, "cYnpos", 10},
      {4, "dLayer", 2},
      {5, "kind", 1},
      {5, "state", kActive},
      {5, "cXnpos", 30},
      {5, "cYnpos", 10},
      {5, "dLayer", 3}},
     "CmdFindNearestOnLayer 2 9 3",
     {{1, "cRetVal", 5}}},
    {"FindNearestOnLayer layer from a slot takes object 0 too",
     {{1, "cXnpos", 10},
      {1, "cYnpos", 10},
      {1, "b1", 3},
      {1, "dLayer", 2},
      {0, "kind", 1},
      {0, "state", kActive},
      {0, "cXnpos", 30},
      {0, "cYnpos", 10},
      {0, "dLayer", 3},
      {5, "kind", 1},
      {5, "state", kActive},
      {5, "cXnpos", 50},
      {5, "cYnpos", 10},
      {5, "dLayer", 3}},
     "CmdFindNearestOnLayer 0 9 2 b1",
     {{1, "cRetVal", 0}}},

    // Counting and stopping.
    {"CountActive counts active sprites into cRetVal and a slot",
     {{3, "kind", 1},
      {3, "state", kActive},
      {4, "kind", 12},
      {4, "state", kActive},
      {5, "kind", 1},
      {5, "state", kStopped},
      {9, "kind", 1},
      {9, "state", kActive}},
     "CmdCountActiveObjects 1 9 b3",
     {{1, "cRetVal", 3}, {1, "b3", 3}}},
    {"StopObjects with a limit stops the lowest",
     {{3, "kind", 1},
      {3, "state", kActive},
      {3, "cScrCnt", 5},
      {4, "kind", 1},
      {4, "state", kStopped},
      {5, "kind", 1},
      {5, "state", kActive},
      {5, "cScrCnt", 5},
      {6, "kind", 1},
      {6, "state", kActive}},
     "CmdStopObjects 3 9 2 1",
     {{3, "state", kStopped},
      {3, "cScrCnt", 0},
      {5, "state", kStopped},
      {5, "cScrCnt", 0},
      {6, "state", kActive}}},
    {"StopObjects without a limit keeps the script counters",
     {{3, "kind", 1},
      {3, "state", kActive},
      {3, "cScrCnt", 5},
      {6, "kind", 1},
      {6, "state", kActive},
      {7, "kind", 11},
      {7, "state", kActive}},
     "CmdStopObjects 3 9 0 0",
     {{3, "state", kStopped}, {3, "cScrCnt", 5}, {6, "state", kStopped}, {7, "state", kActive}}},
};

// Also runs the counting and stopping rows. The count of 3 is made up of the runner and objects 3
// and 9; object 4 is of another kind and object 5 is stopped. With a limit of 2, CmdStopObjects
// stops 3 and 5 and leaves 6 active: object 4 was already stopped and does not use up the limit. A
// limit of 0 means no limit, and the last argument decides whether the script counters are
// cleared.
class FindCommands : public ObjectFixture, public ::testing::WithParamInterface<ObjCase> {};

TEST_P(FindCommands, EndsWithExpectedObjects) { RunCase(GetParam()); }

// The prefix Rows can be used again because gtest puts the suite name in the full test name.
// Titles need to be unique only within this table.
INSTANTIATE_TEST_SUITE_P(Rows, FindCommands, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return RowName(info.param.title); });

// The scene change and quit are requests the running frame acts on: the script goes on.
class RequestCommands : public ObjectFixture {};

// A scene number of 0 or below is ignored altogether: neither the current scene nor the pending
// flag changes, and the script still runs on to its next line.
TEST_F(RequestCommands, ChangeSceneAsksForAPositiveScene) {
  // The slot rows show that the check applies to the value finally used. 400 in hundredths gives
  // scene 4 in place of the plain 3, while -100 gives -1 and the request is dropped even though
  // the plain 3 would have been valid.
  const struct {
    const char* script;
    // A 9 here means the scene was left alone, as the loop below starts each row from 9 and no row
    // asks for that scene.
    int32_t scene;
    int32_t pending;
  } kRows[] = {
      {"CmdChangeScene 3", 3, 1},
      {"CmdSetVar b1 0 400\nCmdChangeScene 3 b1", 4, 1},
      {"CmdChangeScene 0", 9, 0},
      {"CmdChangeScene -2", 9, 0},
      {"CmdSetVar b1 0 -100\nCmdChangeScene 3 b1", 9, 0},
  };
  // All rows share one engine, so the scene, the flag and b0 are put back before each run. Without
  // that, a flag set by the first row would still be 1 when the rejected requests are checked.
  for (const auto& row : kRows) {
    e.script.sScene = 9;
    e.shell.SceneChangePending = 0;
    Set("b0", 0);
    // The added line sets b0 to 1 only if the run continues after the scene change. As b0 was
    // cleared just before, a 1 cannot come from an earlier row.
    Script(kEvent, std::string(row.script) + "\nCmdSetVar b0 0 100");
    Run();
    EXPECT_EQ(e.script.sScene, row.scene) << row.script;
    EXPECT_EQ(e.shell.SceneChangePending, row.pending) << row.script;
    EXPECT_EQ(Var("b0"), 1) << row.script;
  }
}

// The line after CmdQuitGame must still run in the same pass, so b0 ends at 1. The command only
// raises a flag and does not end the script.
TEST_F(RequestCommands, QuitGameSetsTheQuitFlagAndTheRunGoesOn) {
  Script(kEvent, "CmdQuitGame\nCmdSetVar b0 0 100");
  Run();
  EXPECT_EQ(e.shell.QuitFlag, 1);
  EXPECT_EQ(Var("b0"), 1);
}

// Each object-control command sits at the opcode of its name.
TEST_F(RequestCommands, HandlersSitAtTheirOpcodes) {
  // The table is kept by hand: a command missing from it is not checked here. Each row names the
  // command twice, once as text for the lookup and once as a function, so a handler registered
  // under another command's opcode shows up as a mismatch.
  const struct {
    const char* name;
    CommandHandler handler;
  } kRows[] = {
      {"CmdKillObject", CmdKillObject},
      {"CmdStopObject", CmdStopObject},
      {"CmdStartObject", CmdStartObject},
      {"CmdFindKilledObject", CmdFindKilledObject},
      {"CmdFindStoppedObject", CmdFindStoppedObject},
      {"CmdAreaActivate", CmdAreaActivate},
      {"CmdAreaLeaveStop", CmdAreaLeaveStop},
      {"CmdSpawnObjects", CmdSpawnObjects},
      {"CmdClampToArea", CmdClampToArea},
      {"CmdChangeScene", CmdChangeScene},
      {"CmdQuitGame", CmdQuitGame},
      {"CmdAreaLeaveKill", CmdAreaLeaveKill},
      {"CmdFindNearestObject", CmdFindNearestObject},
      {"CmdIfObjectActive", CmdIfObjectActive},
      {"CmdSpawnObjectsAt", CmdSpawnObjectsAt},
      {"CmdPauseObject", CmdPauseObject},
      {"CmdResumeObject", CmdResumeObject},
      {"CmdStopObjects", CmdStopObjects},
      {"CmdSpawnObjectsDesc", CmdSpawnObjectsDesc},
      {"CmdSpawnObjectsAtDesc", CmdSpawnObjectsAtDesc},
      {"CmdCountActiveObjects", CmdCountActiveObjects},
      {"CmdSetZoomPercent", CmdSetZoomPercent},
      {"CmdFindNearestOnLayer", CmdFindNearestOnLayer},
      {"CmdSpawnFan", CmdSpawnFan},
      {"CmdSetHitBox", CmdSetHitBox},
      {"CmdSpawnRootObjects", CmdSpawnRootObjects},
      {"CmdViewActivate", CmdViewActivate},
      {"CmdViewLeaveStop", CmdViewLeaveStop},
      {"CmdSpawnChildren", CmdSpawnChildren},
      {"CmdSpawnChildrenDesc", CmdSpawnChildrenDesc},
      {"CmdGotoIfObjectStopped", CmdGotoIfObjectStopped},
      {"CmdGotoIfObjectKilled", CmdGotoIfObjectKilled},
  };
  for (const auto& row : kRows) {
    int32_t op = FindCommand(row.name);
    // This has to be an ASSERT placed before the table access: a negative opcode cast to size_t
    // would become a huge index. It ends the test at the first name without an opcode, so later
    // rows are not checked until that one is settled.
    ASSERT_GE(op, 0) << row.name;
    // Compares function pointers, so it proves which handler is registered but runs none of them;
    // what the handlers do is left to the other tests.
    EXPECT_EQ(e.script.CommandTable[size_t(op)], row.handler) << row.name;
  }
}

}  // namespace
