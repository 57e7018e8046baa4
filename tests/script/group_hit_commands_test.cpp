// Group hit tests: the running object (object 1) and its children (here object 3, whose
// cParent -2 points at object 1) against the sprites of a range. Targets outside the group
// are counted once however many members they touch.
#include "hit_fixture.h"

namespace {

// cParent is relative to the object that holds it: 3 - 2 = 1, the runner. The link is written to
// object 3 whatever the shape, so the shape passed in must be object 3's.
ObjValues Child(const ObjValues& shape) { return All({shape, {{3, "cParent", -2}}}); }
// Leftovers of an earlier check. The runner's two 7s must be replaced even when nothing is hit,
// while the 9 and 77 of object n must survive unless it is hit.
ObjValues Stale(int n) {
  return {{1, "cRetVal", 7}, {1, "cHitEvt", 7}, {n, "cHitEvt", 9}, {n, "cHitDir", 77}};
}
// A box of 10 by 10 that starts at the object's position, so one at x 30 covers 30 to 40.
ObjValues Sq(int n, double x, double y) { return Box(n, x, y, 0, 0, 10, 10); }

// A hit target always names the runner in cHitEvt, even when a child's box touched it. In the
// child row the target at 38 meets 30 to 40 but not the runner's 0 to 10, and still gets 1. The
// runner gets the number of targets in cRetVal and the last of them in cHitEvt. In the row that
// reads its range from the result slots, both hold 7. Clearing them first would make the range 0
// to 0 and hit object 0, which is placed there to show it.
const HitCase kGroupBoxCases[] = {
    {"A runner that is no active sprite and has no active child finds nothing",
     All({Sq(1, 0, 0),
          {{1, "state", 300}},
          Child(Sq(3, 30, 0)),
          {{3, "state", 300}},
          Sq(10, 5, 0),
          Stale(10)}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}, {10, "cHitEvt", 9}, {10, "cHitDir", 77}}},
    {"The runner's own box hits",
     All({Sq(1, 0, 0), Sq(10, 5, 0), Stale(10)}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 10}, {10, "cHitEvt", 1}, {10, "cHitDir", 0}}},
    {"A child's box hits; the side is against the child",
     All({Sq(1, 0, 0), Child(Sq(3, 30, 0)), Sq(10, 38, 5), From(10, 38, 20), Stale(10)}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 10}, {10, "cHitEvt", 1}, {10, "cHitDir", 4}}},
    {"A target touching two members counts once, its side from the last",
     All({Sq(1, 0, 0), Child(Sq(3, 15, 0)), From(3, 15, 50), Sq(10, 8, 5), From(10, 8, 30)}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 10}, {10, "cHitDir", 1}}},
    {"The group's children are not targets",
     All({Sq(1, 0, 0), Child(Sq(3, 5, 0)), Stale(3)}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}, {3, "cHitEvt", 9}}},
    {"The runner's own parent is a target",
     All({Sq(1, 0, 0), {{1, "cParent", 4}}, Sq(5, 5, 0)}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 5}, {5, "cHitEvt", 1}}},
    {"A stopped child is no member",
     All({Sq(1, 0, 0), Child(Sq(3, 30, 0)), {{3, "state", 300}}, Sq(10, 35, 0)}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 0}, {10, "cHitEvt", 0}}},
    {"A runner that is no active sprite still hits through its children",
     All({Sq(1, 0, 0), {{1, "state", 300}}, Child(Sq(3, 30, 0)), Sq(10, 35, 0), Sq(11, 5, 0)}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 10}, {10, "cHitEvt", 1}, {11, "cHitEvt", 0}}},
    {"A target inside the group box but touching no member is not hit",
     All({Sq(1, 0, 0), Child(Sq(3, 40, 0)), Sq(10, 20, 0)}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 0}, {10, "cHitEvt", 0}}},
    {"Members touch within the tolerance",
     All({Sq(1, 0, 0), Sq(10, 10.5, 0)}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 1}, {10, "cHitDir", 2}}},
    {"Without tolerance half a pixel is a miss",
     All({Sq(1, 0, 0), Sq(10, 10.5, 0), {{1, "sHitCom", 0}}}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 0}}},
    {"Several targets are counted and the highest is the last",
     All({Sq(1, 0, 0), Child(Sq(3, 30, 0)), Sq(10, 35, 0), Sq(11, 5, 0), Sq(12, 100, 0)}),
     "CmdGroupHitBoxCheck 0 31",
     {{1, "cRetVal", 2}, {1, "cHitEvt", 11}, {12, "cHitEvt", 0}}},
    {"The range comes from slots",
     All({Sq(1, 0, 0), Sq(10, 5, 0), Sq(11, 5, 0), {{1, "b0", 11}, {1, "b1", 11}}}),
     "CmdGroupHitBoxCheck 0 31 b0 b1",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 11}, {10, "cHitEvt", 0}}},
    {"The range slots are read before the results are cleared",
     All({Sq(1, 0, 0), Sq(0, 5, 0), Sq(7, 5, 0), {{1, "cRetVal", 7}, {1, "cHitEvt", 7}}}),
     "CmdGroupHitBoxCheck 31 31 cRetVal cHitEvt",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 7}, {7, "cHitEvt", 1}, {0, "cHitEvt", 0}}},
    {"A range outside the table is cut to the live objects",
     All({Sq(1, 0, 0), Sq(31, 5, 0), Sq(32, 5, 0)}),
     "CmdGroupHitBoxCheck -5 500",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 31}, {32, "cHitEvt", 0}}},
};

const HitCase kGroupCircleCases[] = {
    {"A child's circle hits; the direction is from the child, whose result is kept",
     All({Circle(1, 0, 0, 5),
          Child(Circle(3, 30, 0, 5)),
          {{3, "cRetVal", 5}},
          Circle(10, 30, 8, 5),
          Stale(10)}),
     "CmdGroupHitCircleCheck 0 31",
     {{1, "cRetVal", 1},
      {1, "cHitEvt", 10},
      {10, "cHitEvt", 1},
      {10, "cHitDir", 128},
      {3, "cRetVal", 5}}},
    {"A target touching two members counts once, its direction from the last",
     All({Circle(1, 0, 0, 5), Child(Circle(3, 8, 0, 5)), Circle(10, 4, -6, 5)}),
     "CmdGroupHitCircleCheck 0 31",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 10}, {10, "cHitDir", 232}}},
    {"Touching circles do not hit",
     All({Circle(1, 0, 0, 5), Circle(10, 0, 10, 5), Stale(10)}),
     "CmdGroupHitCircleCheck 0 31",
     {{1, "cRetVal", 0}, {1, "cHitEvt", 0}, {10, "cHitEvt", 9}}},
    {"No member, no hit",
     All({Circle(1, 0, 0, 5), {{1, "state", 300}}, Circle(10, 0, 3, 5)}),
     "CmdGroupHitCircleCheck 0 31",
     {{1, "cRetVal", 0}, {10, "cHitEvt", 0}}},
    {"The group's children are not targets",
     All({Circle(1, 0, 0, 5), Child(Circle(3, 0, 3, 5)), Stale(3)}),
     "CmdGroupHitCircleCheck 0 31",
     {{1, "cRetVal", 0}, {3, "cHitEvt", 9}}},
    {"Circles in the range from slots",
     All({Circle(1, 0, 0, 5),
          Circle(10, 0, 3, 5),
          Circle(11, 3, 0, 5),
          {{1, "b0", 10}, {1, "b1", 10}}}),
     "CmdGroupHitCircleCheck 0 31 b0 b1",
     {{1, "cRetVal", 1}, {1, "cHitEvt", 10}, {10, "cHitDir", 128}, {11, "cHitEvt", 0}}},
};

// The box and circle rows need a fixture class each, because a suite's test runs with every
// parameter given to that suite. Sharing one class would run each table through both sets of
// names.
class GroupHitBoxCommand : public HitFixture, public ::testing::WithParamInterface<HitCase> {};
TEST_P(GroupHitBoxCommand, Row) { RunHitCase(GetParam()); }
// Names are made from the titles, so two rows of one table must not share a title. The same title
// in both tables is fine, since the suites differ.
INSTANTIATE_TEST_SUITE_P(Rows, GroupHitBoxCommand, ::testing::ValuesIn(kGroupBoxCases),
                         [](const auto& info) { return RowName(info.param.title); });

// The rows carry their own command line, so this suite differs from the box suite only in its
// table. A new row therefore belongs in the table whose command it runs.
class GroupHitCircleCommand : public HitFixture, public ::testing::WithParamInterface<HitCase> {};
TEST_P(GroupHitCircleCommand, Row) { RunHitCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Rows, GroupHitCircleCommand, ::testing::ValuesIn(kGroupCircleCases),
                         [](const auto& info) { return RowName(info.param.title); });

}  // namespace
