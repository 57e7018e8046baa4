// Sheet animation commands. The runner (object 1) animates from a sheet of 4 columns of
// 32 x 16 cells, stepping every third call (cAnimSp 2); object 3 defines its animations with
// the boundaries {_, 4, 9, 14, 21, 30}: animation 0 is frames 0-4, 1 is 5-9, 2 is 10-14,
// 3 is 15-21 and 4 is 22-30.
#include "harness/case_names.h"
#include "motion_fixture.h"

namespace {

// Start values for a runner with a complete sheet, followed by the values of the row. An entry
// with a third number is meant for that object, so the B fields go to object 3, which SheetAnim
// names, and the others to the runner. Animation n ends at B(n+1) and, from 1 on, starts one past
// B(n): animation 2 runs from B2 + 1 = 10 to B3 = 14.
Values Sheet(const Values& more) {
  // B0 is 99 to show that it is not used as a boundary, since animation 0 starts at frame 0
  // whatever it holds. B6 would end a further animation of frames 31 to 50, which no row plays.
  Values v = {{"SheetAnim", 3}, {"SheetColumns", 4}, {"CellWidth", 32}, {"CellHeight", 16},
              {"cAnimSp", 2},   {"B0", 99, 3},       {"B1", 4, 3},      {"B2", 9, 3},
              {"B3", 14, 3},    {"B4", 21, 3},       {"B5", 30, 3},     {"B6", 50, 3}};
  // Added at the end, so a row may name a field a second time, such as SheetColumns 0 or SheetAnim
  // 40. This relies on the values being applied in order, the last one winning.
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// The cell rectangle of a frame of the sheet, with cAnimY 0.
Values Cell(int frame) {
  // The 4, 32 and 16 repeat the SheetColumns, CellWidth and CellHeight of Sheet and have to change
  // with them. The row is an integer division, done before the result becomes a double: frame 22
  // is in column 2 of row 5, which gives x 64 and y 80.
  double x = (frame % 4) * 32, y = (frame / 4) * 16;
  // The right and lower edges lie one full cell further on, so frame 22 ends at 96, 96. A row with
  // a cAnimY other than 0 has to write its rectangle out, as the one with 100 does for y 116 and
  // 132.
  return {{"dDrawX1", x}, {"dDrawY1", y}, {"dDrawX2", x + 32}, {"dDrawY2", y + 16}};
}
// Joins two lists, for start values as well as for expected ones. The first is taken by value, so
// a shared constant such as kRectStart stays as it is.
Values With(Values v, const Values& more) {
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// The rectangle a row leaves alone.
const Values kRectStart = {{"dDrawX1", 5}, {"dDrawY1", 6}, {"dDrawX2", 7}, {"dDrawY2", 8}};

// A change of animation keeps the offset: frame 12 of animation 2 is 2 past its start, so
// animation 4 continues at 22 + 2 = 24. An offset that does not fit starts at the first frame:
// frame 21 of animation 3 has offset 6, but animation 1 has only five frames. A step reloads
// cAnmCnt with cAnimSp, and calls that find it above 0 only count down, unless LastAnim differs
// from cNowAnm. AnimateReport gives 0 while waiting, 1 inside the range, 2 at the first frame and
// 3 at the last.
const CommandCase kAnimationCases[] = {
    // Setting an animation.
    {"SetAnimation starts at the animation's first frame", 256, Sheet({{"cAnmCnt", 0}}),
     "CmdSetAnimation 2",
     With(Cell(10), {{"cNowAnm", 2}, {"cNowFrm", 10}, {"cAnmCnt", 2}, {"LastAnim", 2}})},
    {"SetAnimation 0 starts at frame 0", 256, Sheet({{"cNowAnm", 3}, {"cNowFrm", 7}}),
     "CmdSetAnimation 0", With(Cell(0), {{"cNowAnm", 0}, {"cNowFrm", 0}, {"LastAnim", 0}})},
    {"SetAnimation from a slot", 256, Sheet({{"b0", 4}}), "CmdSetAnimation 9 b0",
     With(Cell(22), {{"cNowAnm", 4}, {"cNowFrm", 22}})},
    {"SetAnimation adds the sheet's row base",
     256,
     Sheet({{"cAnimY", 100}}),
     "CmdSetAnimation 1",
     {{"cNowFrm", 5}, {"dDrawX1", 32}, {"dDrawY1", 116}, {"dDrawX2", 64}, {"dDrawY2", 132}}},
    {"SetAnimation on a sheet without columns leaves the rectangle", 256,
     Sheet(With(kRectStart, {{"SheetColumns", 0}})), "CmdSetAnimation 2",
     With(kRectStart, {{"cNowFrm", 10}})},
    {"SetAnimation without an animation definition does nothing",
     256,
     {{"cNowAnm", 1}, {"cNowFrm", 7}, {"cAnimSp", 2}},
     "CmdSetAnimation 2",
     {{"cNowAnm", 1}, {"cNowFrm", 7}, {"cAnmCnt", 0}}},
    {"SetAnimation with a definition outside the table does nothing",
     256,
     Sheet({{"SheetAnim", 40}, {"cNowAnm", 1}, {"cNowFrm", 7}}),
     "CmdSetAnimation 2",
     {{"cNowAnm", 1}, {"cNowFrm", 7}, {"cAnmCnt", 0}}},
    {"SetAnimation past the definition's list does nothing", 256,
     Sheet(With(kRectStart, {{"cNowAnm", 1}, {"cNowFrm", 7}})),
     "CmdSetAnimation 300\nCmdSetAnimation -1",
     With(kRectStart, {{"cNowAnm", 1}, {"cNowFrm", 7}, {"cAnmCnt", 0}})},

    // Changing an animation keeps the offset into it.
    {"ChangeAnimation keeps the frame's offset", 256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 12}, {"cAnmCnt", 1}}),
     "CmdChangeAnimation 4",
     With(Cell(24), {{"cNowAnm", 4}, {"cNowFrm", 24}, {"LastAnim", 4}, {"cAnmCnt", 1}})},
    {"ChangeAnimation into a longer animation",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 12}}),
     "CmdChangeAnimation 3",
     {{"cNowFrm", 17}}},
    {"ChangeAnimation past the end of a short one starts it over", 256,
     Sheet({{"cNowAnm", 3}, {"LastAnim", 3}, {"cNowFrm", 21}}), "CmdChangeAnimation 1",
     With(Cell(5), {{"cNowFrm", 5}})},
    {"ChangeAnimation to animation 0 past its end gives frame 0",
     256,
     Sheet({{"cNowAnm", 3}, {"LastAnim", 3}, {"cNowFrm", 21}}),
     "CmdChangeAnimation 0",
     {{"cNowFrm", 0}, {"cNowAnm", 0}}},
    {"ChangeAnimation to animation 0 within its frames",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 14}}),
     "CmdChangeAnimation 0",
     {{"cNowFrm", 4}}},
    {"ChangeAnimation from animation 0",
     256,
     Sheet({{"cNowAnm", 0}, {"LastAnim", 0}, {"cNowFrm", 3}}),
     "CmdChangeAnimation 2",
     {{"cNowFrm", 13}}},
    {"ChangeAnimation from a frame before the animation starts at its first",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 3}}),
     "CmdChangeAnimation 4",
     {{"cNowFrm", 22}}},
    {"ChangeAnimation to the animation of the last step changes only the number", 256,
     Sheet(With(kRectStart, {{"cNowAnm", 2}, {"LastAnim", 4}, {"cNowFrm", 12}})),
     "CmdChangeAnimation 4", With(kRectStart, {{"cNowAnm", 4}, {"cNowFrm", 12}, {"LastAnim", 4}})},
    {"ChangeAnimation from a slot",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 11}, {"b0", 3}}),
     "CmdChangeAnimation 0 b0",
     {{"cNowAnm", 3}, {"cNowFrm", 16}}},
    {"ChangeAnimation past the list does nothing",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 11}}),
     "CmdChangeAnimation 252",
     {{"cNowAnm", 2}, {"cNowFrm", 11}}},

    // One step forward or backward.
    {"AnimateLoop steps forward", 256, Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 12}}),
     "CmdAnimateLoop", With(Cell(13), {{"cNowFrm", 13}, {"cRetVal", 1}, {"cAnmCnt", 2}})},
    {"AnimateLoop wraps at the end",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 14}}),
     "CmdAnimateLoop",
     {{"cNowFrm", 10}, {"cRetVal", 0}}},
    {"AnimateLoop counts down between steps",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 12}, {"cAnmCnt", 2}}),
     "CmdAnimateLoop",
     {{"cNowFrm", 12}, {"cRetVal", 1}, {"cAnmCnt", 1}}},
    {"AnimateLoop steps at once after the animation changed",
     256,
     Sheet({{"cNowAnm", 3}, {"LastAnim", 2}, {"cNowFrm", 12}, {"cAnmCnt", 2}}),
     "CmdAnimateLoop",
     {{"cNowFrm", 15}, {"LastAnim", 3}, {"cAnmCnt", 2}}},
    {"AnimateLoop of a stopped sprite only clears the result",
     256,
     Sheet({{"State", 300}, {"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 12}, {"cRetVal", 5}}),
     "CmdAnimateLoop",
     {{"cNowFrm", 12}, {"cRetVal", 0}}},
    {"AnimateLoop without a definition only clears the result",
     256,
     {{"cNowFrm", 12}, {"cRetVal", 5}},
     "CmdAnimateLoop",
     {{"cNowFrm", 12}, {"cRetVal", 0}}},
    {"AnimateOnce stays on the last frame",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 14}, {"cRetVal", 5}}),
     "CmdAnimateOnce",
     {{"cNowFrm", 14}, {"cRetVal", 0}}},
    {"AnimateOnce steps forward",
     256,
     Sheet({{"cNowAnm", 4}, {"LastAnim", 4}, {"cNowFrm", 29}}),
     "CmdAnimateOnce",
     {{"cNowFrm", 30}, {"cRetVal", 1}}},
    {"AnimateStepA steps backward", 256, Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 12}}),
     "CmdAnimateStepA", With(Cell(11), {{"cNowFrm", 11}, {"cRetVal", 1}})},
    {"AnimateStepA wraps to the last frame",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 10}}),
     "CmdAnimateStepA",
     {{"cNowFrm", 14}, {"cRetVal", 0}}},
    {"AnimateStepB stops at the first frame",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 10}}),
     "CmdAnimateStepB",
     {{"cNowFrm", 10}, {"cRetVal", 0}}},
    {"AnimateStepB steps backward",
     256,
     Sheet({{"cNowAnm", 3}, {"LastAnim", 3}, {"cNowFrm", 21}}),
     "CmdAnimateStepB",
     {{"cNowFrm", 20}, {"cRetVal", 1}}},

    // The timer and range check; the result goes to b5.
    {"AnimateReport waits while the counter runs",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 12}, {"cAnmCnt", 3}, {"b5", 9}}),
     "CmdAnimateReport b5",
     {{"b5", 0}, {"cAnmCnt", 2}, {"cNowFrm", 12}}},
    {"AnimateReport inside the range reports 1 and never moves the frame", 256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 12}}), "CmdAnimateReport b5",
     With(Cell(12), {{"b5", 1}, {"cNowFrm", 12}, {"cAnmCnt", 2}})},
    {"AnimateReport before the first frame moves onto it", 256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 8}}), "CmdAnimateReport b5",
     With(Cell(10), {{"b5", 2}, {"cNowFrm", 10}})},
    {"AnimateReport on the first frame",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 10}}),
     "CmdAnimateReport b5",
     {{"b5", 2}, {"cNowFrm", 10}}},
    {"AnimateReport past the last frame moves back onto it", 256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 20}}), "CmdAnimateReport b5",
     With(Cell(14), {{"b5", 3}, {"cNowFrm", 14}})},
    {"AnimateReport on the last frame",
     256,
     Sheet({{"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 14}}),
     "CmdAnimateReport b5",
     {{"b5", 3}, {"cNowFrm", 14}}},
    {"AnimateReport after a change of animation checks at once",
     256,
     Sheet({{"cNowAnm", 3}, {"LastAnim", 2}, {"cNowFrm", 12}, {"cAnmCnt", 3}}),
     "CmdAnimateReport b5",
     {{"b5", 2}, {"cNowFrm", 15}, {"LastAnim", 3}, {"cAnmCnt", 2}}},
    {"AnimateReport of animation 0",
     256,
     Sheet({{"cNowAnm", 0}, {"LastAnim", 0}, {"cNowFrm", 2}}),
     "CmdAnimateReport b5\nCmdSetVar b6 b5\nCmdSetVar cNowFrm 0 400\nCmdSetVar cAnmCnt 0 0\n"
     "CmdAnimateReport b5",
     {{"b6", 1}, {"b5", 3}, {"cNowFrm", 4}}},
    {"AnimateReport of a stopped sprite only clears the result",
     256,
     Sheet({{"State", 300}, {"cNowAnm", 2}, {"LastAnim", 2}, {"cNowFrm", 20}, {"b5", 9}}),
     "CmdAnimateReport b5",
     {{"b5", 0}, {"cNowFrm", 20}, {"cAnmCnt", 0}}},
    {"AnimateReport without a definition only clears the result",
     256,
     {{"cNowFrm", 20}, {"b5", 9}},
     "CmdAnimateReport b5",
     {{"b5", 0}, {"cNowFrm", 20}}},
};

// Joins the motion fixture, which supplies RunCase, with GoogleTest's parameter interface, so that
// a row of the table arrives through GetParam.
class AnimationCommands : public MotionFixture,
                          public ::testing::WithParamInterface<CommandCase> {};

// GoogleTest builds a new fixture object for each row, so a row has to state its whole start in
// its own values and cannot build on the row before it.
TEST_P(AnimationCommands, Row) { RunCase(GetParam()); }

// The names of the tests come from ByTitle, and GoogleTest does not accept the same name twice in
// one suite, so a new row needs a title of its own.
INSTANTIATE_TEST_SUITE_P(Rows, AnimationCommands, ::testing::ValuesIn(kAnimationCases), ByTitle());

}  // namespace
