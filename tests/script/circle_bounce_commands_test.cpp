// Circle responses of the running object (object 1): bouncing off the circles of a range and
// being kept inside them. The polar motion (cMAngle, cMSpeed) is reflected and scaled; the
// velocity cXadd/cYadd is left alone.
#include "hit_fixture.h"

namespace {

// The runner's motion before the command: moving right at speed 4, and a velocity.
const ObjValues kMoving = {
    {1, "cMAngle", 64}, {1, "cMSpeed", 4}, {1, "cXadd", 3}, {1, "cYadd", -2}};
// Leftovers from an earlier hit, chosen so that no row's own result can be mistaken for them. A
// miss must still clear the runner's cRetVal and cHitEvt from 7 to 0, while the 9 and 77 on object
// 5 must survive it, because a target is written only when it is hit.
const ObjValues kStale = {
    {1, "cRetVal", 7}, {1, "cHitEvt", 7}, {5, "cHitEvt", 9}, {5, "cHitDir", 77}};

// Angles run clockwise from 0 = up, 256 to a turn unless a row's last field says otherwise, so 64
// is right and 192 left. With n the direction written to cHitDir and m the motion, the new angle
// is 2n + half a turn - m, masked to one turn: n = 64 and m = 32 give 128 + 128 - 32 = 224.
// Contact without overlap is no hit. The third argument is a percentage, but a slot in the fourth
// replaces it as a plain factor: with 0 and f3 = 0.75, speed 4 becomes 3. The runner lies in the
// range 0 to 31 yet never counts as its own target.
const HitCase kBounceCases[] = {
    {"Touching circles do not bounce",
     All({Circle(1, 0, 0, 10), kMoving, kStale, Circle(5, 20, 0, 10)}),
     "CmdHitCircleBounce 0 31 100",
     {{1, "cRetVal", 0},
      {1, "cHitEvt", 0},
      {1, "cXnpos", 0},
      {1, "cMAngle", 64},
      {1, "cMSpeed", 4},
      {5, "cHitEvt", 9},
      {5, "cHitDir", 77}}},
    {"Overlapping circles are pushed into contact and the motion reflects",
     // Overlap 5 along the line of centres: the runner goes 5 to the left.
     All({Circle(1, 0, 0, 10), kMoving, kStale, Circle(5, 15, 0, 10)}),
     "CmdHitCircleBounce 0 31 100",
     {{1, "cRetVal", 1},
      {1, "cHitEvt", 5},
      {1, "cXnpos", -5},
      {1, "cYnpos", 0},
      {1, "cMAngle", 192},
      {1, "cMSpeed", 4},
      {1, "cXadd", 3},
      {1, "cYadd", -2},
      {5, "cHitEvt", 1},
      {5, "cHitDir", 64},
      {5, "cXnpos", 15}}},
    {"Restitution 50 halves the speed",
     All({Circle(1, 0, 0, 10), kMoving, Circle(5, 15, 0, 10)}),
     "CmdHitCircleBounce 0 31 50",
     {{1, "cMSpeed", 2}}},
    {"Restitution from slot a4",
     All({Circle(1, 0, 0, 10), kMoving, Circle(5, 15, 0, 10), {{1, "f0", 0.25}}}),
     "CmdHitCircleBounce 0 31 100 f0",
     {{1, "cMSpeed", 1}}},
    {"A second target reflects the reflected angle and scales the speed again",
     // After the first push the runner is at -5, 10 from the second target.
     All({Circle(1, 0, 0, 10), kMoving, Circle(5, 15, 0, 10), Circle(6, -15, 0, 10)}),
     "CmdHitCircleBounce 0 31 50",
     {{1, "cRetVal", 2},
      {1, "cHitEvt", 6},
      {1, "cXnpos", 5},
      {1, "cMAngle", 64},
      {1, "cMSpeed", 1},
      {5, "cHitDir", 64},
      {6, "cHitDir", 192},
      {6, "cHitEvt", 1}}},
    {"An oblique motion mirrors on the tangent",
     All({Circle(1, 0, 0, 10), kMoving, {{1, "cMAngle", 32}}, Circle(5, 15, 0, 10)}),
     "CmdHitCircleBounce 0 31 100",
     {{1, "cMAngle", 224}}},
    {"A target below pushes up; a motion along the tangent keeps its angle",
     All({Circle(1, 0, 0, 10), kMoving, Circle(5, 0, 12, 10)}),
     "CmdHitCircleBounce 0 31 100",
     {{1, "cXnpos", 0}, {1, "cYnpos", -8}, {5, "cHitDir", 128}, {1, "cMAngle", 64}}},
    {"A motion angle far outside a turn is masked",
     All({Circle(1, 0, 0, 10), kMoving, {{1, "cMAngle", -1000000}}, Circle(5, 15, 0, 10)}),
     "CmdHitCircleBounce 0 31 100",
     {{1, "cMAngle", 64}}},
    {"In 4096 steps",
     All({Circle(1, 0, 0, 10), kMoving, {{1, "cMAngle", 1024}}, Circle(5, 15, 0, 10)}),
     "CmdHitCircleBounce 0 31 100",
     {{1, "cXnpos", -5}, {1, "cMAngle", 3072}, {5, "cHitDir", 1024}},
     4096},
    {"Only active sprites of the range bounce",
     All({Circle(1, 0, 0, 10),
          kMoving,
          Circle(5, 15, 0, 10),
          {{5, "state", 300}},
          Circle(6, 15, 0, 10)}),
     "CmdHitCircleBounce 0 5 100",
     {{1, "cRetVal", 0}, {1, "cXnpos", 0}, {6, "cHitEvt", 0}}},

    // Kept inside a larger circle.
    {"A circle wholly inside stays where it is",
     All({Circle(5, 0, 0, 50), Circle(1, 30, 0, 10), kMoving, kStale}),
     "CmdBounceInsideCircle 0 31 100",
     {{1, "cRetVal", 0},
      {1, "cHitEvt", 0},
      {1, "cXnpos", 30},
      {1, "cMAngle", 64},
      {5, "cHitEvt", 9},
      {5, "cHitDir", 77}}},
    {"A circle touching the rim from inside stays",
     All({Circle(5, 0, 0, 50), Circle(1, 40, 0, 10), kMoving}),
     "CmdBounceInsideCircle 0 31 100",
     {{1, "cRetVal", 0}, {1, "cXnpos", 40}}},
    {"A circle poking out by 3 is moved 3 towards the centre and turned back",
     All({Circle(5, 0, 0, 50), Circle(1, 43, 0, 10), kMoving, kStale}),
     "CmdBounceInsideCircle 0 31 50",
     {{1, "cRetVal", 1},
      {1, "cHitEvt", 5},
      {1, "cXnpos", 40},
      {1, "cYnpos", 0},
      {1, "cMAngle", 192},
      {1, "cMSpeed", 2},
      {1, "cXadd", 3},
      {5, "cHitEvt", 1},
      {5, "cHitDir", 64}}},
    {"Poking out of the top is pulled down",
     All({Circle(5, 0, 0, 50), Circle(1, 0, -45, 10), kMoving}),
     "CmdBounceInsideCircle 0 31 100",
     {{1, "cYnpos", -40}, {1, "cXnpos", 0}, {5, "cHitDir", 0}, {1, "cMAngle", 64}}},
    {"Restitution from a slot",
     All({Circle(5, 0, 0, 50), Circle(1, 43, 0, 10), kMoving, {{1, "f3", 0.75}}}),
     "CmdBounceInsideCircle 0 31 0 f3",
     {{1, "cMSpeed", 3}}},
};

// Joins the fixture that owns the engine state with GoogleTest's parameter interface, so that each
// HitCase gets a freshly built fixture and no positions or hit fields carry over from one row to
// the next.
class CircleBounceCommands : public HitFixture, public ::testing::WithParamInterface<HitCase> {};
// The whole check is data driven: a new situation needs only a new row in kBounceCases, with its
// setup, command line, expected fields and, where it is not the usual 256, the number of angle
// steps.
TEST_P(CircleBounceCommands, Row) { RunHitCase(GetParam()); }
// Each row's title becomes its test name through RowName. GoogleTest wants these names unique
// within the suite, so two rows must not share a title.
INSTANTIATE_TEST_SUITE_P(Rows, CircleBounceCommands, ::testing::ValuesIn(kBounceCases),
                         [](const auto& info) { return RowName(info.param.title); });

}  // namespace
