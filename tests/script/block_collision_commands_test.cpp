// Solid blocks: the running object (object 1) against the boxes of a range. Slot b0 receives
// the sides the blocks came from; a4 masks the sides that are resolved. Every box here is
// 10 x 10 unless a row says otherwise; "From" puts an object where it was at the start of the
// frame, which is what the sides are taken from.
#include "hit_fixture.h"

namespace {

// The height is fixed at 10 and only the width can vary. The expected positions rest on the far
// edges this gives: the block at (20, -20) ends at x 30 and has its bottom at -10.
ObjValues Block(int n, double x, double y, double w = 10) { return Box(n, x, y, 0, 0, w, 10); }
// The runner's box starts at its position, and resolving it leaves a gap of one pixel: y 20 - 10 -
// 1 = 9 above the floor, x 12 - 10 - 1 = 1 left of a block, and y -10 + 1 = -9 below a bottom at
// -10.
ObjValues Runner(double x, double y) { return Box(1, x, y, 0, 0, 10, 10); }
// The runner's velocity and results before the command.
const ObjValues kRunnerStale = {
    {1, "cXadd", 2}, {1, "cYadd", 3}, {1, "cRetVal", 7}, {1, "cHitEvt", 7}, {1, "b0", 7}};
// Leftovers that show what a command touches on a block. An unresolved block has its cHitEvt
// cleared from 9 to 0 but keeps cHitDir 77, and the velocity 2, 3 must survive when the block
// itself is pushed.
ObjValues Stale(int n) {
  return {{n, "cHitEvt", 9}, {n, "cHitDir", 77}, {n, "cXadd", 2}, {n, "cYadd", 3}};
}

// The runner came down from y 5 onto a wide block whose top is at 20.
const ObjValues kOntoFloor =
    All({Runner(0, 12), From(1, 0, 5), kRunnerStale, Block(5, 0, 20, 40), Stale(5)});
// The runner came up from the lower left into a block to its upper right (sides 3).
const ObjValues kIntoUpperRight =
    All({Runner(12, -15), From(1, 5, 5), kRunnerStale, Block(5, 20, -20), Stale(5)});
// The runner moved right into a block (side 2), and left into one (side 8).
const ObjValues kIntoRight =
    All({Runner(5, 0), From(1, 0, 0), kRunnerStale, Block(5, 12, 0), Stale(5)});
// The block covers x -12 to -2 and the runner started to the right of it at 0. Pushing the runner
// gives -2 + 1 = -1; pushing the block gives -5 - 10 - 1 = -16.
const ObjValues kIntoLeft =
    All({Runner(-5, 0), From(1, 0, 0), kRunnerStale, Block(5, -12, 0), Stale(5)});

// Arguments are the first and last object of the range, the slot for the sides, and the mask.
// Sides are 1 above, 2 right, 4 below and 8 left, added up for diagonals, so mask 11 (1 + 2 + 8)
// leaves out a block below. b0 collects the sides of hit blocks even if the mask rejects them,
// while cRetVal counts the resolved ones. A lone diagonal block is resolved vertically, or
// horizontally if the mask allows only that side; beside a straight one it is skipped, as with
// block 6, whose side 12 still reaches b0.
const HitCase kRunnerPushedCases[] = {
    {"Nothing hit clears the result and the sides",
     All({Runner(0, 0), kRunnerStale, Block(5, 30, 0)}),
     "CmdBlockCollision 0 31 b0 15",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}, {1, "b0", 0}}},
    {"A block below stops the runner one pixel above it",
     kOntoFloor,
     "CmdBlockCollision 0 31 b0 15",
     {{1, "cYnpos", 9},
      {1, "cYadd", 0},
      {1, "cXnpos", 0},
      {1, "cXadd", 2},
      {1, "cRetVal", 1},
      {1, "cHitEvt", 5},
      {1, "b0", 4},
      {5, "cHitEvt", 1},
      {5, "cHitDir", 4},
      {5, "cYnpos", 20}}},
    {"With no side to resolve nothing moves, but the sides are reported",
     kOntoFloor,
     "CmdBlockCollision 0 31 b0 0",
     {{1, "cYnpos", 12},
      {1, "cYadd", 3},
      {1, "cRetVal", 0},
      {1, "cHitEvt", 0},
      {1, "b0", 4},
      {5, "cHitEvt", 0},
      {5, "cHitDir", 77}}},
    {"A mask without the block's side resolves nothing",
     kOntoFloor,
     "CmdBlockCollision 0 31 b0 11",
     {{1, "cYnpos", 12}, {1, "cRetVal", 0}, {1, "b0", 4}, {5, "cHitEvt", 0}}},
    {"A single block from the upper right puts the runner below it",
     kIntoUpperRight,
     "CmdBlockCollision 0 31 b0 15",
     {{1, "cYnpos", -9},
      {1, "cYadd", 0},
      {1, "cXnpos", 12},
      {1, "cXadd", 2},
      {1, "cRetVal", 1},
      {1, "b0", 3},
      {5, "cHitDir", 3},
      {5, "cHitEvt", 1}}},
    {"A single block from the upper right with only its right side resolved",
     kIntoUpperRight,
     "CmdBlockCollision 0 31 b0 2",
     {{1, "cXnpos", 9},
      {1, "cXadd", 0},
      {1, "cYnpos", -15},
      {1, "cYadd", 3},
      {1, "b0", 3},
      {5, "cHitDir", 2}}},
    {"A block to the right stops the runner left of it",
     kIntoRight,
     "CmdBlockCollision 0 31 b0 15",
     {{1, "cXnpos", 1}, {1, "cXadd", 0}, {1, "cYadd", 3}, {1, "b0", 2}, {5, "cHitDir", 2}}},
    {"A block to the left stops the runner right of it",
     kIntoLeft,
     "CmdBlockCollision 0 31 b0 15",
     {{1, "cXnpos", -1}, {1, "cXadd", 0}, {1, "cYadd", 3}, {1, "b0", 8}, {5, "cHitDir", 8}}},
    {"A single block from the lower left is resolved vertically",
     All({Runner(-5, 5), From(1, 0, 0), kRunnerStale, Block(5, -12, 12)}),
     "CmdBlockCollision 0 31 b0 15",
     {{1, "cYnpos", 1}, {1, "cYadd", 0}, {1, "cXnpos", -5}, {1, "b0", 12}, {5, "cHitDir", 12}}},
    {"Of a block below and a diagonal one only the block below acts",
     All({Runner(4, 8), From(1, 10, 0), kRunnerStale, Block(5, 10, 15), Block(6, -5, 15),
          Stale(6)}),
     "CmdBlockCollision 0 31 b0 15",
     {{1, "cYnpos", 4},
      {1, "cYadd", 0},
      {1, "cXnpos", 4},
      {1, "cRetVal", 1},
      {1, "cHitEvt", 5},
      {1, "b0", 12},
      {5, "cHitEvt", 1},
      {5, "cHitDir", 4},
      {6, "cHitEvt", 0},
      {6, "cHitDir", 77}}},
    {"Among several blocks each acts on its own side against the moved runner",
     All({Runner(4, 4), From(1, 0, 0), kRunnerStale, Block(5, 12, 0), Block(6, 0, 12)}),
     "CmdBlockCollision 0 31 b0 15",
     {{1, "cYnpos", 1},
      {1, "cXnpos", 1},
      {1, "cXadd", 0},
      {1, "cYadd", 0},
      {1, "cRetVal", 2},
      {1, "cHitEvt", 5},
      {1, "b0", 6},
      {5, "cHitDir", 2},
      {6, "cHitDir", 4}}},
    {"A push is never made towards a block, yet the block counts",
     // Block 6 (bottom 10) pushes the runner to top 11, which clears block 5 (bottom 8).
     All({Runner(0, 8.5), From(1, 0, 12), kRunnerStale, Block(5, 0, -2), Block(6, 0, 0)}),
     "CmdBlockCollision 0 31 b0 15",
     {{1, "cYnpos", 11},
      {1, "cYadd", 0},
      {1, "cRetVal", 2},
      {1, "cHitEvt", 6},
      {1, "b0", 1},
      {5, "cHitEvt", 1},
      {5, "cHitDir", 1},
      {6, "cHitEvt", 1},
      {6, "cHitDir", 1}}},
    {"Object 0 among several blocks is not pushed against",
     All({Runner(0, 8), From(1, 0, 0), kRunnerStale, Block(0, 0, 14), Stale(0), Block(5, 5, 16)}),
     "CmdBlockCollision 0 31 b0 15",
     {{1, "cYnpos", 5},
      {1, "cRetVal", 1},
      {1, "cHitEvt", 5},
      {1, "b0", 4},
      {0, "cHitEvt", 0},
      {0, "cHitDir", 77},
      {5, "cHitEvt", 1}}},
    {"Object 0 as the only block acts normally",
     All({Runner(0, 8), From(1, 0, 0), kRunnerStale, Block(0, 0, 14), Stale(0)}),
     "CmdBlockCollision 0 31 b0 15",
     {{1, "cYnpos", 3},
      {1, "cYadd", 0},
      {1, "cRetVal", 1},
      {1, "cHitEvt", 0},
      {1, "b0", 4},
      {0, "cHitEvt", 1},
      {0, "cHitDir", 4}}},
    {"Blocks are only the active sprites of the range",
     All({Runner(0, 12),
          From(1, 0, 5),
          kRunnerStale,
          Block(5, 0, 20, 40),
          {{5, "state", 300}},
          Block(9, 0, 20, 40)}),
     "CmdBlockCollision 0 8 b0 15",
     {{1, "cYnpos", 12}, {1, "cRetVal", 0}, {1, "b0", 0}}},
};

// Here the runner stays put and the blocks move to one pixel past its edges: 12 + 10 + 1 = 23 for
// the floor, 5 + 10 + 1 = 16 to the right and -15 - 10 - 1 = -26 for the block at the upper right.
// Unlike the runner in the table above, a pushed block keeps its velocity. Several blocks are each
// placed against the same runner, so those at 20 and 14 both end at 23.
const HitCase kOthersPushedCases[] = {
    {"A block below is pushed down, its velocity kept",
     kOntoFloor,
     "CmdBlockCollisionPushOthers 0 31 b0 15",
     {{5, "cYnpos", 23},
      {5, "cYadd", 3},
      {5, "cXadd", 2},
      {5, "cHitEvt", 1},
      {5, "cHitDir", 4},
      {1, "cYnpos", 12},
      {1, "cYadd", 3},
      {1, "cRetVal", 1},
      {1, "cHitEvt", 5},
      {1, "b0", 4}}},
    {"A single block from the upper right is pushed up",
     kIntoUpperRight,
     "CmdBlockCollisionPushOthers 0 31 b0 15",
     {{5, "cYnpos", -26}, {5, "cXnpos", 20}, {5, "cYadd", 3}, {1, "cYnpos", -15}, {1, "b0", 3}}},
    {"A block to the right is pushed right",
     kIntoRight,
     "CmdBlockCollisionPushOthers 0 31 b0 15",
     {{5, "cXnpos", 16}, {5, "cXadd", 2}, {1, "cXnpos", 5}, {1, "cXadd", 2}}},
    {"A block to the left is pushed left",
     kIntoLeft,
     "CmdBlockCollisionPushOthers 0 31 b0 15",
     {{5, "cXnpos", -16}, {1, "cXnpos", -5}}},
    {"With no side to resolve no block moves",
     kOntoFloor,
     "CmdBlockCollisionPushOthers 0 31 b0 0",
     {{5, "cYnpos", 20}, {1, "cRetVal", 0}, {1, "cHitEvt", 0}, {1, "b0", 4}, {5, "cHitEvt", 0}}},
    {"Several blocks are all pushed and the lowest number is the last",
     All({Runner(0, 12), From(1, 0, 0), kRunnerStale, Block(5, 0, 20), Block(6, 5, 14), Stale(6)}),
     "CmdBlockCollisionPushOthers 0 31 b0 15",
     {{5, "cYnpos", 23},
      {6, "cYnpos", 23},
      {6, "cYadd", 3},
      {1, "cRetVal", 2},
      {1, "cHitEvt", 5},
      {1, "b0", 4},
      {5, "cHitEvt", 1},
      {6, "cHitEvt", 1}}},
};

// Each table has a fixture class of its own, because Google Test runs each TEST_P of a suite with
// each row instantiated for it; one shared class would run both tables twice.
class BlockCollisionCommands : public HitFixture, public ::testing::WithParamInterface<HitCase> {};
// A row starts on a new fixture, so leftovers that a command must clear have to be set by the row
// itself, as kRunnerStale does.
TEST_P(BlockCollisionCommands, RunnerPushed) { RunHitCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, BlockCollisionCommands, ::testing::ValuesIn(kRunnerPushedCases),
                         [](const auto& info) { return RowName(info.param.title); });

class BlockPushOthersCommands : public HitFixture, public ::testing::WithParamInterface<HitCase> {};
TEST_P(BlockPushOthersCommands, OthersPushed) { RunHitCase(GetParam()); }
// Titles need to be unique only within this table, since the suite name is part of the full test
// name.
INSTANTIATE_TEST_SUITE_P(Rows, BlockPushOthersCommands, ::testing::ValuesIn(kOthersPushedCases),
                         [](const auto& info) { return RowName(info.param.title); });

// A resolved block ends one pixel clear, out of reach of the next frame's tolerant test.
TEST_F(HitFixture, AResolvedBlockIsClearOnTheNextFrame) {
  // The scene is loaded by hand because this test needs two runs with a step between them, which a
  // table row has no place for.
  for (const ObjValue& v : kOntoFloor) Put(v);
  Script(kEvent, "CmdBlockCollision 0 31 b0 15");
  Run();
  // Stops here if nothing was resolved: the zeros expected after the second run would then prove
  // nothing.
  ASSERT_EQ(Var("cRetVal"), 1);
  // Brings the start-of-frame position up to the resolved one, as a new frame would. Left out, the
  // second run would still take the runner as coming from y 5.
  Set("cXpos", Var("cXnpos"));
  Set("cYpos", Var("cYnpos"));
  // The script is still in place, so the same command runs again, now with the runner's bottom at
  // 9 + 10 = 19 and the block's top at 20.
  Run();
  EXPECT_EQ(Var("cRetVal"), 0);
  // cRetVal is also 0 for a hit that the mask rejects; b0 at 0 shows there was no hit at all. The
  // position cannot tell, as a second push would end at 9 again.
  EXPECT_EQ(Var("b0"), 0);
  EXPECT_EQ(Var("cYnpos"), 9);
}

}  // namespace
