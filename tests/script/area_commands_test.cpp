// Areas and views: the running object 1 (8 x 6 pixels) is made active inside, killed or
// stopped outside, and kept inside a rectangle. Map layer 5 stands at (100, 20) over map 0,
// 10 x 5 cells of 16 pixels, so with no margin the running object is inside for
// 92 < x < 260 and 14 < y < 100. The screen rectangle is (0, 0)-(320, 240).
#include "object_fixture.h"

namespace {

// The state codes as doubles, so that they can stand beside positions such as 91.5 in the value
// column of a row. Rows use them both to set a state before the run and to name the one expected
// after it.
constexpr double kKilled = kStateKilled, kStopped = kStateStopped, kActive = kStateActive;

// clang-format off
#define LAYER {5, "kind", 12}, {5, "cXnpos", 100}, {5, "cYnpos", 20}, {1, "dSXsiz", 8}, {1, "dSYsiz", 6}
// Expands to two entries of a value list, so it works only inside braces. It gives a position but
// no size: the 8 x 6 size comes from LAYER, and rows without LAYER that depend on the size set
// dSXsiz or dSYsiz themselves. Entries that change what LAYER set, such as kind 1 for object 5,
// are written after it.
#define AT(x, y) {1, "cXnpos", x}, {1, "cYnpos", y}
// clang-format on

class AreaFixture : public ObjectFixture {
 protected:
  // The map spans 10 * 16 = 160 by 5 * 16 = 80 pixels, so the layer covers x 100 to 260 and y 20
  // to 100. The object's own size widens this on the left and top only: 100 - 8 = 92 and 20 - 6 =
  // 14. Changing a number here shifts the limits that rows probe from close by, such as 91.5, 13
  // and 261.
  AreaFixture() {
    MapRecord map;
    map.CellSize = 16;
    map.AreaWidth = 10;
    map.AreaHeight = 5;
    // This has to be the scene's only map, at index 0. Field b0 of the layer selects the map, and
    // the rows with b0 at 1 and -1 count on there being no such map, so that the object stays
    // active.
    e.scene.MapTable.push_back(map);
    // View rows add the view's position to this rectangle. With view 6 at x 10 the object is
    // inside between 10 - 8 = 2 and 10 + 320 = 330, which is why 2.5 and 329 are inside while 1.5
    // and 331 are not.
    e.objects.Screen.Left = 0;
    e.objects.Screen.Top = 0;
    // Clamping keeps the object's far edges within these limits: 320 - 8 = 312 and 240 - 6 = 234
    // in the bottom right row. The right limit wins over the left one, so an object 400 wide ends
    // at 320 - 400 = -80 and sticks out on the left.
    e.objects.Screen.Right = 320;
    e.objects.Screen.Bottom = 240;
  }
};

// Side bits are 1 top, 2 right, 4 bottom and 8 left; a mask of 0 accepts any side, and 13 (1 + 4 +
// 8) leaves out the right. Argument order differs: activate takes area, margin, action, mask;
// leave-stop takes area, reset flag, margin, mask; leave-kill takes area, margin, mask. A clipping
// layer shifts its area by dDrawX1 and dDrawY1, so 50 and -10 give a left limit of 100 + 50 - 8 =
// 142 and a top limit of 20 - 10 - 6 = 4: x 120 is outside, y 8 is inside.
const ObjCase kAreaCases[] = {
    // Activation by a map area.
    {"Inside makes a killed object active",
     {LAYER, AT(150, 50), {1, "state", kKilled}},
     "CmdAreaActivate 5 0 1 0",
     {{1, "state", kActive}, {1, "cRetVal", 1}}},
    {"Exactly on the left edge is outside with no side bit",
     {LAYER, AT(92, 50), {1, "cRetVal", 7}},
     "CmdAreaActivate 5 0 1 0",
     {{1, "state", kActive}, {1, "cRetVal", 0}}},
    {"Exactly on the left edge does not stop on leaving",
     {LAYER, AT(92, 50), {1, "cRetVal", 7}},
     "CmdAreaLeaveStop 5 0 0 0\nCmdAreaLeaveKill 5 0 0",
     {{1, "state", kActive}, {1, "cRetVal", 0}}},
    {"Past the left edge an active object is killed",
     {LAYER, AT(91.5, 50)},
     "CmdAreaActivate 5 0 1 8",
     {{1, "state", kKilled}, {1, "cRetVal", 0}}},
    {"Outside on the right it is stopped",
     {LAYER, AT(300, 50)},
     "CmdAreaActivate 5 0 2 2",
     {{1, "state", kStopped}, {1, "cRetVal", 0}}},
    {"Action 3 stops and resets",
     {LAYER, AT(300, 50), {1, "cInitX", 7}},
     "CmdAreaActivate 5 0 3 0",
     {{1, "state", kStopped}, {1, "cXnpos", 7}}},
    {"A side outside the mask does nothing",
     {LAYER, AT(300, 50)},
     "CmdAreaActivate 5 0 1 13",
     {{1, "state", kActive}, {1, "cRetVal", 0}}},
    {"Outside acts only on an active object",
     {LAYER, AT(300, 50), {1, "state", kStopped}},
     "CmdAreaActivate 5 0 1 0",
     {{1, "state", kStopped}, {1, "cRetVal", 0}}},
    {"Action 0 and unknown actions do nothing",
     {LAYER, AT(300, 50)},
     "CmdAreaActivate 5 0 0 0\nCmdAreaActivate 5 0 4 0\nCmdAreaActivate 5 0 -1 0",
     {{1, "state", kActive}, {1, "cRetVal", 0}}},
    {"The margin widens the area",
     {LAYER, AT(91.5, 100.5), {1, "state", kStopped}},
     "CmdAreaActivate 5 1 1 0",
     {{1, "state", kActive}, {1, "cRetVal", 1}}},
    {"A clipping layer moves the area by its clip origin",
     {LAYER, AT(120, 50), {5, "dDwType", 1}, {5, "dDrawX1", 50}, {5, "dDrawY1", -10}},
     "CmdAreaActivate 5 0 1 0",
     {{1, "state", kKilled}}},
    {"A clipping layer's area inside",
     {LAYER, AT(150, 8), {5, "dDwType", 1}, {5, "dDrawX1", 50}, {5, "dDrawY1", -10}},
     "CmdAreaActivate 5 0 1 0",
     {{1, "state", kActive}, {1, "cRetVal", 1}}},
    {"An area command on a sprite does nothing at all",
     {LAYER, AT(150, 50), {5, "kind", 1}, {1, "state", kKilled}, {1, "cRetVal", 7}},
     "CmdAreaActivate 5 0 1 0\nCmdAreaLeaveStop 5 0 0 0",
     {{1, "state", kKilled}, {1, "cRetVal", 7}}},
    {"A map number outside the scene's maps does nothing",
     {LAYER, AT(300, 50), {5, "b0", 1}, {1, "cRetVal", 7}},
     "CmdAreaActivate 5 0 1 0\nCmdAreaLeaveStop 5 0 0 0\nCmdAreaLeaveKill 5 0 0",
     {{1, "state", kActive}, {1, "cRetVal", 7}}},
    {"A negative map number does nothing",
     {LAYER, AT(300, 50), {5, "b0", -1}, {1, "cRetVal", 7}},
     "CmdAreaLeaveKill 5 0 0",
     {{1, "state", kActive}}},
    {"An area object outside the table does nothing",
     {AT(300, 50), {1, "cRetVal", 7}},
     "CmdAreaLeaveStop 999 0 0 0\nCmdAreaActivate -1 0 1 0",
     {{1, "state", kActive}, {1, "cRetVal", 7}}},

    // Leaving the area.
    {"Leaving by the top stops",
     {LAYER, AT(150, 13)},
     "CmdAreaLeaveStop 5 0 0 1",
     {{1, "state", kStopped}, {1, "cRetVal", 1}}},
    {"Leaving by the top is not the bottom",
     {LAYER, AT(150, 13)},
     "CmdAreaLeaveStop 5 0 0 4",
     {{1, "state", kActive}, {1, "cRetVal", 0}}},
    {"Leaving stops from any state and resets when asked",
     {LAYER, AT(150, 101), {1, "state", kKilled}, {1, "cInitY", 3}},
     "CmdAreaLeaveStop 5 1 0 4",
     {{1, "state", kStopped}, {1, "cYnpos", 3}, {1, "cRetVal", 1}}},
    {"The margin of a leave-stop is its third argument",
     {LAYER, AT(150, 101)},
     "CmdAreaLeaveStop 5 0 2 0",
     {{1, "state", kActive}, {1, "cRetVal", 0}}},
    {"Leaving kills and leaves cRetVal",
     {LAYER, AT(261, 50), {1, "cRetVal", 7}},
     "CmdAreaLeaveKill 5 0 2",
     {{1, "state", kKilled}, {1, "cRetVal", 7}}},
    {"A leave-kill on a sprite does nothing",
     {LAYER, AT(261, 50), {5, "kind", 1}},
     "CmdAreaLeaveKill 5 0 0",
     {{1, "state", kActive}}},

    // Views: view object 6 at (10, 20) sees the screen rectangle unless it clips.
    {"Inside the view",
     {AT(329, 50),
      {1, "dSXsiz", 8},
      {6, "kind", 11},
      {6, "cXnpos", 10},
      {6, "cYnpos", 20},
      {1, "state", kStopped}},
     "CmdViewActivate 6 0 1 0",
     {{1, "state", kActive}, {1, "cRetVal", 1}}},
    {"Right of the view",
     {AT(331, 50), {1, "dSXsiz", 8}, {6, "kind", 11}, {6, "cXnpos", 10}, {6, "cYnpos", 20}},
     "CmdViewActivate 6 0 1 0",
     {{1, "state", kKilled}, {1, "cRetVal", 0}}},
    {"Left of the view counts the object's width",
     {AT(2.5, 50), {1, "dSXsiz", 8}, {6, "cXnpos", 10}, {6, "cYnpos", 20}, {1, "state", kKilled}},
     "CmdViewActivate 6 0 2 8",
     {{1, "state", kActive}, {1, "cRetVal", 1}}},
    {"Past the view's left limit it is stopped",
     {AT(1.5, 50), {1, "dSXsiz", 8}, {6, "cXnpos", 10}, {6, "cYnpos", 20}},
     "CmdViewActivate 6 0 2 8",
     {{1, "state", kStopped}, {1, "cRetVal", 0}}},
    {"A clipping view uses its draw rectangle",
     {AT(150, 150),
      {6, "dDwType", 1},
      {6, "dDrawX1", 100},
      {6, "dDrawY1", 100},
      {6, "dDrawX2", 200},
      {6, "dDrawY2", 200},
      {1, "state", kKilled}},
     "CmdViewActivate 6 0 1 0",
     {{1, "state", kActive}, {1, "cRetVal", 1}}},
    {"View 0 is object 0",
     {AT(150, 50), {0, "cXnpos", 1000}, {1, "cInitX", 4}},
     "CmdViewLeaveStop 0 1 0 0",
     {{1, "state", kStopped}, {1, "cXnpos", 4}, {1, "cRetVal", 1}}},
    {"A view leave-stop inside does nothing",
     {AT(150, 50), {1, "cRetVal", 7}},
     "CmdViewLeaveStop 6 1 0 0",
     {{1, "state", kActive}, {1, "cRetVal", 0}}},
    {"A view outside the table does nothing",
     {AT(1500, 50), {1, "cRetVal", 7}},
     "CmdViewActivate 99 0 1 0\nCmdViewLeaveStop 99 1 0 0",
     {{1, "state", kActive}, {1, "cRetVal", 7}}},

    // Keeping inside a rectangle.
    {"Clamp to the screen at the top left with margins",
     {AT(-5, -3), {1, "dSXsiz", 8}, {1, "dSYsiz", 6}, {1, "cXadd", 1}, {1, "cYadd", 2}},
     "CmdClampToArea 0 2 1",
     {{1, "cXnpos", -2}, {1, "cYnpos", -1}, {1, "cXadd", 0}, {1, "cYadd", 0}}},
    {"Clamp to the screen at the bottom right",
     {AT(318, 239), {1, "dSXsiz", 8}, {1, "dSYsiz", 6}, {1, "cXadd", 1}, {1, "cYadd", 2}},
     "CmdClampToArea 0 0 0",
     {{1, "cXnpos", 312}, {1, "cYnpos", 234}, {1, "cXadd", 0}, {1, "cYadd", 0}}},
    {"Clamp inside keeps the velocity",
     {AT(100, 100), {1, "dSXsiz", 8}, {1, "cXadd", 1}, {1, "cYadd", 2}},
     "CmdClampToArea 0 0 0",
     {{1, "cXnpos", 100}, {1, "cYnpos", 100}, {1, "cXadd", 1}, {1, "cYadd", 2}}},
    {"Clamp with 0 moves with object 0",
     {AT(5, 5), {0, "cXnpos", 10}, {0, "cYnpos", -50}},
     "CmdClampToArea 0 0 0",
     {{1, "cXnpos", 10}, {1, "cYnpos", 5}}},
    {"Clamp to an object's draw rectangle and position",
     {AT(50, 150),
      {6, "cScrCnt", 1},
      {6, "dDwType", 1},
      {6, "dDrawX1", 100},
      {6, "dDrawY1", 100},
      {6, "dDrawX2", 200},
      {6, "dDrawY2", 200},
      {6, "cXnpos", 10}},
     "CmdClampToArea 6 0 0",
     {{1, "cXnpos", 110}, {1, "cYnpos", 150}}},
    {"Clamp to an object that does not clip uses the screen at its position",
     {AT(50, 150), {6, "cScrCnt", 1}, {6, "cXnpos", 100}},
     "CmdClampToArea 6 0 0",
     {{1, "cXnpos", 100}}},
    {"Clamp to an object before its first run does nothing",
     {AT(-50, -50), {6, "cScrCnt", 0}},
     "CmdClampToArea 6 0 0",
     {{1, "cXnpos", -50}, {1, "cYnpos", -50}}},
    {"Clamp to an object outside the table does nothing",
     {AT(-50, -50)},
     "CmdClampToArea 99 0 0",
     {{1, "cXnpos", -50}}},
    {"An object wider than the rectangle ends at the right limit",
     {AT(-5, 10), {1, "dSXsiz", 400}},
     "CmdClampToArea 0 0 0",
     {{1, "cXnpos", -80}}},
};

// Each row becomes a test of its own on a newly built fixture, so a killed object or a moved
// position cannot leak into the next row.
class AreaCommands : public AreaFixture, public ::testing::WithParamInterface<ObjCase> {};

// A row may hold several script lines separated by newlines; its expectations then describe the
// state after the last one, as in the row that runs actions 0, 4 and -1 in turn.
TEST_P(AreaCommands, EndsWithExpectedObjects) { RunCase(GetParam()); }

// Google Test needs unique names made of letters, digits and underscores, so titles must still
// differ once RowName has converted them.
INSTANTIATE_TEST_SUITE_P(Rows, AreaCommands, ::testing::ValuesIn(kAreaCases),
                         [](const auto& info) { return RowName(info.param.title); });

}  // namespace
