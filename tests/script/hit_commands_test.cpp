// Hit tests of the running object (object 1) against a range: tolerant and exact boxes, the
// depth window, the rectangle test, circles, and boxes and circles scaled by the draw zoom.
// Unless a row says otherwise the runner's box is (0, 0)-(10, 10) and has not moved.
#include "hit_fixture.h"

namespace {

// Each table row is a small scene: helpers return lists of object values, All joins them, and
// RunHitCase puts them, runs the script for object 1 and compares the values the row names. Values
// are put in list order, so a later entry replaces an earlier one for the same field, as when a
// target is built active and then given another state. A hit shows on both sides, as a count and
// an object number on the runner and as the runner's number on the target. The last test skips the
// tables because it needs two scripts in a row.
const ObjValues kRunnerBox = Box(1, 0, 0, 0, 0, 10, 10);
// A 10 x 10 target box whose left edge lies at x.
ObjValues TargetAt(int n, double x, double y = 0) { return Box(n, x, y, 0, 0, 10, 10); }
// Zoom and frame rectangle of a sprite.
ObjValues Zoom(int n, double percent, double fx2, double fy2) {
  // The frame starts at (0, 0), so its middle, about which the zoom scales, is at (fx2 / 2, fy2 /
  // 2). With a 10 x 10 frame and zoom 200, a box edge at 0 moves to 5 - 5 * 2 = -5 and one at 10
  // to 15.
  return {{n, "dZoom", percent},
          {n, "dDrawX1", 0},
          {n, "dDrawY1", 0},
          {n, "dDrawX2", fx2},
          {n, "dDrawY2", fy2}};
}
// The results a row starts from, so that rows show what a command cleared or kept.
ObjValues Stale(int n) {
  // The numbers differ from what a hit or a clear would write in the rows that use them. A 0 on
  // the runner therefore means the command cleared the field, and a 9 or 77 on the target means it
  // left the field alone.
  return {{1, "cRetVal", 7}, {1, "cHitEvt", 7}, {n, "cHitEvt", 9}, {n, "cHitDir", 77}};
}

// A tolerant box hits when the gap is no larger than sHitCom: with 2.5, the bottom edge at 10
// reaches a target at 12.5. The other box tests have no tolerance. In cHitDir 2 is right, 4 below
// and 9 upper left, judged from start-of-frame positions. cHitEvt 0 can mean no hit or object 0,
// so cRetVal decides. The row with slots cRetVal and cHitEvt shows the order: cleared first, they
// give the range 0 to 0 and hit object 0; read first, they would give 7 to 7. Depth windows are
// hundredths: 200 covers a difference of 2, 199 does not.
const HitCase kBoxCases[] = {
    // The tolerant box test.
    {"Boxes half a pixel apart hit within the start tolerance",
     All({kRunnerBox, TargetAt(5, 10.5), Stale(5)}),
     "CmdHitBoxCheck 0 31",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 5}, {5, "cHitEvt", 1}, {5, "cHitDir", 2}}},
    {"Boxes half a pixel apart do not hit without tolerance",
     All({kRunnerBox, TargetAt(5, 10.5), Stale(5), {{1, "sHitCom", 0}}}),
     "CmdHitBoxCheck 0 31",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}, {5, "cHitEvt", 9}, {5, "cHitDir", 77}}},
    {"Boxes more than the tolerance apart do not hit",
     All({kRunnerBox, TargetAt(5, 11), Stale(5)}),
     "CmdHitBoxCheck 0 31",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}, {5, "cHitEvt", 9}}},
    {"A larger tolerance reaches further",
     All({kRunnerBox, TargetAt(5, 0, 12.5), {{1, "sHitCom", 2.5}}}),
     "CmdHitBoxCheck 0 31",
     {{1, "cRetVal", 1}, {5, "cHitDir", 4}}},
    {"Equal edges hit",
     All({kRunnerBox, TargetAt(5, 10), {{1, "sHitCom", 0}}}),
     "CmdHitBoxCheck 0 31",
     {{1, "cRetVal", 1}, {5, "cHitEvt", 1}}},
    {"Boxes that overlapped at the start of the frame give no side",
     All({kRunnerBox, TargetAt(5, 5, 5), Stale(5)}),
     "CmdHitBoxCheck 0 31",
     {{1, "cRetVal", 1}, {5, "cHitDir", 0}}},
    {"A target from the upper left",
     All({kRunnerBox, TargetAt(5, -5, -5), From(5, -20, -20)}),
     "CmdHitBoxCheck 0 31",
     {{1, "cRetVal", 1}, {5, "cHitDir", 9}}},
    {"The side is taken from where the runner was",
     All({kRunnerBox, From(1, 0, -30), TargetAt(5, 0, 5)}),
     "CmdHitBoxCheck 0 31",
     {{5, "cHitDir", 4}}},
    {"Every target hit is counted and the highest is the last",
     All({kRunnerBox, TargetAt(4, 5), TargetAt(9, -5), TargetAt(7, 40)}),
     "CmdHitBoxCheck 0 31",
     {{1, "cRetVal", 2},
      {1, "cHitEvt", 9},
      {4, "cHitEvt", 1},
      {9, "cHitEvt", 1},
      {7, "cHitEvt", 0}}},
    {"Only active sprites are targets",
     All({kRunnerBox,
          TargetAt(4, 5),
          {{4, "state", 300}},
          TargetAt(5, 5),
          {{5, "kind", 12}},
          TargetAt(6, 5),
          {{6, "state", 100}}}),
     "CmdHitBoxCheck 0 31",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}, {4, "cHitEvt", 0}, {5, "cHitEvt", 0}}},
    {"The range comes from slots a3 and a4 over a1 and a2",
     All({kRunnerBox, TargetAt(4, 5), TargetAt(5, 5), {{1, "b0", 5}, {1, "b1", 5}}}),
     "CmdHitBoxCheck 0 31 b0 b1",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 5}, {4, "cHitEvt", 0}}},
    {"Both ends of the range are tested",
     All({kRunnerBox, TargetAt(4, 5), TargetAt(6, 5), TargetAt(7, 5)}),
     "CmdHitBoxCheck 4 6",
     {{1, "cRetVal", 2}, {1, "cHitEvt", 6}, {7, "cHitEvt", 0}}},
    {"A range outside the table is cut to the live objects, never the scratch record",
     All({kRunnerBox, TargetAt(0, 5), TargetAt(31, 5), TargetAt(32, 5)}),
     "CmdHitBoxCheck -100 1000",
     {{1, "cRetVal", 2}, {1, "cHitEvt", 31}, {0, "cHitEvt", 1}, {32, "cHitEvt", 0}}},
    {"The results are cleared before the range slots are read",
     All({kRunnerBox, TargetAt(0, 5), TargetAt(7, 5), {{1, "cRetVal", 7}, {1, "cHitEvt", 7}}}),
     "CmdHitBoxCheck 31 31 cRetVal cHitEvt",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 0}, {0, "cHitEvt", 1}, {7, "cHitEvt", 0}}},
    {"An empty range clears the results",
     All({kRunnerBox, TargetAt(5, 5), Stale(5)}),
     "CmdHitBoxCheck 6 5",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}, {5, "cHitEvt", 9}}},

    // The exact box test with a depth window.
    {"Depth window: boxes half a pixel apart do not hit",
     All({kRunnerBox, TargetAt(5, 10.5), Stale(5)}),
     "CmdHitBoxCheckZ 0 31 100000",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}, {5, "cHitEvt", 9}}},
    {"Depth window: equal edges hit and the side is written",
     All({kRunnerBox, TargetAt(5, 10), From(5, 20, 0), Stale(5)}),
     "CmdHitBoxCheckZ 0 31 0",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 5}, {5, "cHitEvt", 1}, {5, "cHitDir", 2}}},
    {"Depth window: both ends are inside",
     All({kRunnerBox,
          {{1, "cZnpos", 10}},
          TargetAt(4, 5),
          {{4, "cZnpos", 12}},
          TargetAt(5, 5),
          {{5, "cZnpos", 8}}}),
     "CmdHitBoxCheckZ 0 31 200",
     {{1, "cRetVal", 2}, {4, "cHitEvt", 1}, {5, "cHitEvt", 1}}},
    {"Depth window: a target deeper than the window is not tested",
     All({kRunnerBox,
          {{1, "cZnpos", 10}},
          TargetAt(4, 5),
          {{4, "cZnpos", 12}},
          TargetAt(5, 5),
          {{5, "cZnpos", 8}}}),
     "CmdHitBoxCheckZ 0 31 199",
     {{1, "cRetVal", 0}, {4, "cHitEvt", 0}, {5, "cHitEvt", 0}}},

    // The box against a rectangle.
    {"Box against a rectangle with equal edges",
     All({Box(1, 10, 10, 0, 0, 10, 10), {{1, "cRetVal", 5}, {1, "cHitEvt", 7}}}),
     "CmdHitBoxVsRect 20 20 30 30",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 7}}},
    {"Box against a rectangle to its right",
     All({Box(1, 10, 10, 0, 0, 10, 10), {{1, "cRetVal", 5}}}),
     "CmdHitBoxVsRect 21 10 30 20",
     {{1, "cRetVal", 0}}},
    {"Box against a rectangle above it",
     All({Box(1, 10, 10, 0, 0, 10, 10), {{1, "cRetVal", 5}}}),
     "CmdHitBoxVsRect 0 0 20 9",
     {{1, "cRetVal", 0}}},
    {"Box inside a rectangle",
     Box(1, 10, 10, 0, 0, 10, 10),
     "CmdHitBoxVsRect -100 -100 100 100",
     {{1, "cRetVal", 1}}},

    // Zoomed boxes: exact, and the side is never written.
    {"Zoom 100: boxes half a pixel apart do not hit",
     All({kRunnerBox, Zoom(1, 100, 10, 10), TargetAt(5, 10.5), Zoom(5, 100, 10, 10), Stale(5)}),
     "CmdHitBoxCheckZoom 0 31",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}, {5, "cHitEvt", 9}}},
    {"Zoom 100: equal edges hit and the side is left alone",
     All({kRunnerBox, Zoom(1, 100, 10, 10), TargetAt(5, 10), Zoom(5, 100, 10, 10), Stale(5)}),
     "CmdHitBoxCheckZoom 0 31",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 5}, {5, "cHitEvt", 1}, {5, "cHitDir", 77}}},
    {"A target zoomed to 200 reaches out about its frame's middle",
     // Its box spans 12 + 5 - 5 * 2 = 7 to 27.
     All({kRunnerBox, Zoom(1, 100, 10, 10), TargetAt(5, 12), Zoom(5, 200, 10, 10)}),
     "CmdHitBoxCheckZoom 0 31",
     {{1, "cRetVal", 1}, {5, "cHitEvt", 1}}},
    {"A runner zoomed to 50 shrinks about its frame's middle",
     // Its box spans 2.5 to 7.5; the target starts at 8.
     All({kRunnerBox, Zoom(1, 50, 10, 10), TargetAt(5, 8), Zoom(5, 100, 10, 10)}),
     "CmdHitBoxCheckZoom 0 31",
     {{1, "cRetVal", 0}}},
    {"A zoomed box that only just reaches touches exactly",
     // The runner spans 2.5 to 7.5; the target's box 0..10 at 7.5 with zoom 100.
     All({kRunnerBox, Zoom(1, 50, 10, 10), TargetAt(5, 7.5), Zoom(5, 100, 10, 10)}),
     "CmdHitBoxCheckZoom 0 31",
     {{1, "cRetVal", 1}}},
    {"Zoom with depth window: hit within it, side left alone",
     All({kRunnerBox,
          Zoom(1, 100, 10, 10),
          TargetAt(5, 12),
          Zoom(5, 200, 10, 10),
          Stale(5),
          {{5, "cZnpos", 1.5}}}),
     "CmdHitBoxCheckZoomZ 0 31 150",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 5}, {5, "cHitEvt", 1}, {5, "cHitDir", 77}}},
    {"Zoom with depth window: outside it no test",
     All({kRunnerBox,
          Zoom(1, 100, 10, 10),
          TargetAt(5, 5),
          Zoom(5, 100, 10, 10),
          {{5, "cZnpos", 1.5}}}),
     "CmdHitBoxCheckZoomZ 0 31 149",
     {{1, "cRetVal", 0}, {5, "cHitEvt", 0}}},
    {"Zoom with depth window: half a pixel apart do not hit",
     All({kRunnerBox, Zoom(1, 100, 10, 10), TargetAt(5, 10.5), Zoom(5, 100, 10, 10)}),
     "CmdHitBoxCheckZoomZ 0 31 1000",
     {{1, "cRetVal", 0}}},
};

// Circles must overlap: with radii 5 and 5, centres 10 apart miss and 9.9 apart hit, whereas boxes
// with equal edges hit. cHitDir is an angle here, not a side code. It runs clockwise from up, so
// in 256 steps right is 64, below 128, left 192 and upper left 224; in 4096 steps the last becomes
// 224 * 16 = 3584. Zoom scales the radius, but the angle uses the plain centres: with the target's
// plain centre at 1 and its zoomed one at -3, the result is 64, where the zoomed centre would give
// 192.
const HitCase kCircleCases[] = {
    {"Touching circles do not hit",
     All({Circle(1, 0, 0, 5), Circle(5, 10, 0, 5), Stale(5)}),
     "CmdHitCircleCheck 0 31",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}, {5, "cHitEvt", 9}, {5, "cHitDir", 77}}},
    {"Overlapping circles hit; the direction points from the runner to the target",
     All({Circle(1, 0, 0, 5), Circle(5, 9.9, 0, 5), Stale(5)}),
     "CmdHitCircleCheck 0 31",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 5}, {5, "cHitEvt", 1}, {5, "cHitDir", 64}}},
    {"A target below",
     All({Circle(1, 0, 0, 5), Circle(5, 0, 3, 5)}),
     "CmdHitCircleCheck 0 31",
     {{5, "cHitDir", 128}}},
    {"A target to the upper left",
     All({Circle(1, 0, 0, 5), Circle(5, -3, -3, 5)}),
     "CmdHitCircleCheck 0 31",
     {{5, "cHitDir", 224}}},
    {"A target to the upper left in 4096 steps",
     All({Circle(1, 0, 0, 5), Circle(5, -3, -3, 5)}),
     "CmdHitCircleCheck 0 31",
     {{5, "cHitDir", 3584}},
     4096},
    {"Circles are about the centre offsets",
     // Runner centre (8, 0); target centre (18, 0) is 10 away, radii 6 + 5.
     All({Circle(1, 0, 0, 6), {{1, "centX", 8}}, Circle(5, 18, 0, 5)}),
     "CmdHitCircleCheck 0 31",
     {{1, "cRetVal", 1}, {5, "cHitDir", 64}}},
    {"Circles from slots, several targets",
     All({Circle(1, 0, 0, 5),
          Circle(4, 3, 0, 5),
          Circle(6, -3, 0, 5),
          Circle(8, 0, 3, 5),
          {{1, "b0", 4}, {1, "b1", 6}}}),
     "CmdHitCircleCheck 0 0 b0 b1",
     {{1, "cRetVal", 2},
      {1, "cHitEvt", 6},
      {4, "cHitDir", 64},
      {6, "cHitDir", 192},
      {8, "cHitEvt", 0}}},
    {"The runner's own circle is never a target",
     Circle(1, 0, 0, 5),
     "CmdHitCircleCheck 0 31",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}}},

    // Zoomed circles.
    {"A target zoomed to 200 doubles its radius",
     // Centres 5 and 17 apart by 12; radii 5 and 10.
     All({Circle(1, 0, 0, 5),
          {{1, "centX", 5}},
          Zoom(1, 100, 10, 10),
          Circle(5, 12, 0, 5),
          {{5, "centX", 5}},
          Zoom(5, 200, 10, 10)}),
     "CmdHitCircleCheckZoom 0 31",
     {{1, "cRetVal", 1}, {5, "cHitEvt", 1}, {5, "cHitDir", 64}}},
    {"Unzoomed the same circles miss",
     All({Circle(1, 0, 0, 5),
          {{1, "centX", 5}},
          Zoom(1, 100, 10, 10),
          Circle(5, 12, 0, 5),
          {{5, "centX", 5}},
          Zoom(5, 100, 10, 10)}),
     "CmdHitCircleCheckZoom 0 31",
     {{1, "cRetVal", 0}}},
    {"The direction is between the unzoomed centres",
     // The target's zoomed centre 1 + 4 - 4 * 2 = -3 lies left of the runner, its centre right.
     All({Circle(1, 0, 0, 1), Zoom(1, 100, 0, 0), Circle(5, 1, 0, 2), Zoom(5, 200, 8, 0)}),
     "CmdHitCircleCheckZoom 0 31",
     {{1, "cRetVal", 1}, {5, "cHitDir", 64}}},
    {"Zoomed touching circles do not hit",
     // Runner radius 10 * 0.5 about 0; target radius 5 at 10.
     All({Circle(1, 0, 0, 10), Zoom(1, 50, 0, 0), Circle(5, 10, 0, 5), Zoom(5, 100, 0, 0)}),
     "CmdHitCircleCheckZoom 0 31",
     {{1, "cRetVal", 0}}},
};

// Both tables hold HitCase rows; a class for each keeps box and circle rows in separate suites,
// which a test filter can run apart. googletest makes a new fixture object for each row.
class HitBoxCommands : public HitFixture, public ::testing::WithParamInterface<HitCase> {};
// Expected values are compared with EXPECT_NEAR, so one run of a row lists every value that
// differs. Only the values a row names are checked; a change to another field goes unnoticed.
TEST_P(HitBoxCommands, Row) { RunHitCase(GetParam()); }
// RowName makes the test's name from the title, and googletest needs names that are unique within
// a suite, so two box rows must not share a title.
INSTANTIATE_TEST_SUITE_P(Rows, HitBoxCommands, ::testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return RowName(info.param.title); });

class HitCircleCommands : public HitFixture, public ::testing::WithParamInterface<HitCase> {};
// RunHitCase sets the angle steps before anything else, to 256 unless the row gives another count,
// so the 4096-step row does not change the angles later rows expect.
TEST_P(HitCircleCommands, Row) { RunHitCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, HitCircleCommands, ::testing::ValuesIn(kCircleCases),
                         [](const auto& info) { return RowName(info.param.title); });

// The tolerance belongs to the game system, so a script changes it for every later test.
TEST_F(HitFixture, ToleranceSetByOneScriptHoldsForTheNext) {
  // The runner's right edge is at 10 and the target's left edge at 10.5, the same gap that the
  // first box row hits with the starting tolerance. A miss here therefore shows that the tolerance
  // changed.
  for (const ObjValue& v : All({Box(1, 0, 0, 0, 0, 10, 10), Box(5, 10.5, 0, 0, 0, 10, 10)})) Put(v);
  Script(kEvent, "CmdSetVar sHitCom 0 0\nCmdHitBoxCheck 0 31");
  Run();
  EXPECT_EQ(Var("cRetVal"), 0);
  // This script does not set the tolerance, so its result depends on what the first one left in
  // the engine.
  Script(kEvent, "CmdHitBoxCheck 0 31");
  Run();
  // cRetVal was 0 already, yet the check still tells: a tolerance back at its starting value would
  // make it 1.
  EXPECT_EQ(Var("cRetVal"), 0);
  // Reads the engine's own field, so the test does not rest on the hit result alone.
  EXPECT_EQ(e.script.sHitCom, 0.0f);
}

}  // namespace
