// Parent commands: the runner (object 1) with cParent 2 has object 3 as its parent. In the
// rotation rows the parent's centre is (116, 116) and the child's rest offset puts its centre
// 20 pixels straight above it.
#include "harness/case_names.h"
#include "motion_fixture.h"

namespace {

// Rotated positions come out of sine values and float sums, so these rows allow a small
// difference. The tolerance is the fourth item of an entry, which is why such entries spell out
// object 1.
constexpr double kNear = 1e-4;

// Takes the base list by value, so shared lists such as kParent stay unchanged, and appends the
// row's own values. Rows that restate a base value, such as State 300 for object 3 after 400,
// depend on the later entry being applied last.
Values With(Values v, const Values& more) {
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

// cParent is an offset from the object's own number: 1 + 2 = 3. Entries without a third item
// belong to the runner. The list is built at run time, so it must stay above kParentCases, which
// copies from it.
const Values kParent = {{"cParent", 2}, {"cXnpos", 100, 3}, {"cYnpos", 50, 3}, {"State", 400, 3}};

// Parent: centre offset (16, 16) at (100, 100). Child: centre offset (4, 4), rest offset
// (12, -8) from the parent's position, so its centre rests at (116, 96).
Values Rotation(double turn, const Values& more) {
  // The turn is given in angle steps, so a quarter is 64 of 256 or 1024 of 4096. The child's
  // dAngle of 7 is a marker: it survives when the command's third argument is 0 and is replaced by
  // the parent's turn when it is 1.
  return With({{"cParent", 2},
               {"CentOffX", 16, 3},
               {"CentOffY", 16, 3},
               {"cXnpos", 100, 3},
               {"cYnpos", 100, 3},
               {"State", 400, 3},
               {"dAngle", turn, 3},
               {"CentOffX", 4},
               {"CentOffY", 4},
               {"cInitX", 12},
               {"cInitY", -8},
               {"dAngle", 7}},
              more);
}

// The number after the title is the count of angle steps. PlaceByParent gives 100 + 5 + 1 = 106,
// while the centre form ignores cInitX: 100 + 16 + 1 - 4 = 113. A quarter turn moves the child's
// centre to (136, 116), so its position is (132, 112). With cInitX 15 the centre rests at (3, -20)
// from the parent's: the exact form keeps direction 6.07 and radius 20.224, the stepped one uses 6
// and 20.22, hence the slightly different results.
const CommandCase kParentCases[] = {
    // Placing after the parent.
    {"PlaceByParent puts the object at the parent's position plus offsets",
     256,
     With(kParent, {{"cInitX", 5}, {"cInitY", -3}, {"f0", 1}, {"f1", 2}}),
     "CmdPlaceByParent f0 f1",
     {{"cXnpos", 106}, {"cYnpos", 49}, {"cRetVal", 1}}},
    {"PlaceByParent of a stopped parent reports 0",
     256,
     With(kParent, {{"State", 300, 3}, {"cRetVal", 5}}),
     "CmdPlaceByParent 0 0",
     {{"cXnpos", 100}, {"cYnpos", 50}, {"cRetVal", 0}}},
    {"PlaceByParent without a parent adds to the own position",
     256,
     {{"cXnpos", 10}, {"cYnpos", 20}, {"cInitX", 5}, {"cInitY", -3}, {"f0", 1}, {"f1", 2}},
     "CmdPlaceByParent f0 f1",
     {{"cXnpos", 16}, {"cYnpos", 19}, {"cRetVal", 1}}},
    {"PlaceByParent with a parent outside the table does not move",
     256,
     {{"cParent", 20}, {"cXnpos", 10}, {"cRetVal", 5}},
     "CmdPlaceByParent 0 0",
     {{"cXnpos", 10}, {"cYnpos", 0}, {"cRetVal", 0}}},
    {"PlaceByParentCentre puts the centre on the parent's centre plus offsets",
     256,
     With(kParent, {{"CentOffX", 16, 3},
                    {"CentOffY", 8, 3},
                    {"CentOffX", 4},
                    {"CentOffY", 2},
                    {"cInitX", 50},
                    {"f0", 1},
                    {"f1", -1}}),
     "CmdPlaceByParentCentre f0 f1",
     {{"cXnpos", 113}, {"cYnpos", 55}, {"cRetVal", 1}}},
    {"PlaceByParentCentre with a parent outside the table does not move",
     256,
     {{"cParent", -2}, {"cXnpos", 10}},
     "CmdPlaceByParentCentre 0 0",
     {{"cXnpos", 10}, {"cRetVal", 0}}},

    // States.
    {"CopyParentState",
     256,
     With(kParent, {{"State", 300, 3}}),
     "CmdCopyParentState",
     {{"State", 300}}},
    {"CopyParentState without a parent keeps the own state",
     256,
     {},
     "CmdCopyParentState",
     {{"State", 400}}},
    {"CopyParentState with a parent outside the table keeps the state",
     256,
     {{"cParent", 9}, {"State", 100, 0}},
     "CmdCopyParentState",
     {{"State", 400}}},
    {"FollowParentState: active on the followed frame",
     256,
     With(kParent, {{"State", 300}, {"cNowFrm", 5, 3}, {"ParentFrame", 5}}),
     "CmdFollowParentState",
     {{"State", 400}}},
    {"FollowParentState: stopped on another frame",
     256,
     With(kParent, {{"cNowFrm", 6, 3}, {"ParentFrame", 5}}),
     "CmdFollowParentState",
     {{"State", 300}}},
    {"FollowParentState: stopped while the parent is stopped",
     256,
     With(kParent, {{"State", 300, 3}, {"cNowFrm", 5, 3}, {"ParentFrame", 5}}),
     "CmdFollowParentState",
     {{"State", 300}}},
    {"FollowParentState without a parent keeps the state",
     256,
     {{"State", 300}, {"cNowFrm", 5}, {"ParentFrame", 5}},
     "CmdFollowParentState",
     {{"State", 300}}},
    {"FollowParentState with a parent outside the table keeps the state",
     256,
     {{"cParent", 30}, {"ParentFrame", 0}},
     "CmdFollowParentState",
     {{"State", 400}}},

    // Rotating with the parent.
    {"FollowParentRotation exact, parent not turned: at the rest offset",
     256,
     Rotation(0, {}),
     "CmdFollowParentRotation 0 0 0 1",
     {{"cXnpos", 112, 1, kNear}, {"cYnpos", 92, 1, kNear}, {"cRetVal", 1}, {"dAngle", 7}}},
    {"FollowParentRotation exact, quarter turn: straight right",
     256,
     Rotation(64, {}),
     "CmdFollowParentRotation 0 0 0 1",
     {{"cXnpos", 132, 1, kNear}, {"cYnpos", 112, 1, kNear}, {"dAngle", 7}}},
    {"FollowParentRotation stepped, quarter turn: straight right",
     256,
     Rotation(64, {}),
     "CmdFollowParentRotation 0 0 0 0",
     {{"cXnpos", 132, 1, kNear}, {"cYnpos", 112, 1, kNear}, {"cRetVal", 1}}},
    {"FollowParentRotation exact at 4096 steps copies the angle",
     4096,
     Rotation(1024, {}),
     "CmdFollowParentRotation 0 0 1 1",
     {{"cXnpos", 132, 1, kNear}, {"cYnpos", 112, 1, kNear}, {"dAngle", 1024}}},
    {"FollowParentRotation stepped at 4096 steps",
     4096,
     Rotation(1024, {}),
     "CmdFollowParentRotation 0 0 0 0",
     {{"cXnpos", 132, 1, kNear}, {"cYnpos", 112, 1, kNear}}},
    {"FollowParentRotation exact keeps the fractional direction",
     256,
     Rotation(32, {{"cInitX", 15}}),
     "CmdFollowParentRotation 0 0 0 1",
     {{"cXnpos", 128.263456, 1, kNear}, {"cYnpos", 99.979185, 1, kNear}}},
    {"FollowParentRotation stepped rounds direction and radius",
     256,
     Rotation(32, {{"cInitX", 15}}),
     "CmdFollowParentRotation 0 0 0 0",
     {{"cXnpos", 128.240856, 1, kNear}, {"cYnpos", 99.954960, 1, kNear}}},
    {"FollowParentRotation adds the slot offsets to the rest offset",
     256,
     Rotation(64, {{"f1", -10}}),
     "CmdFollowParentRotation 0 f1 0 1",
     {{"cXnpos", 142, 1, kNear}, {"cYnpos", 112, 1, kNear}}},
    {"FollowParentRotation of a stopped parent reports 0",
     256,
     Rotation(64, {{"State", 300, 3}, {"cRetVal", 5}}),
     "CmdFollowParentRotation 0 0 1 0",
     {{"cXnpos", 132, 1, kNear}, {"cRetVal", 0}, {"dAngle", 64}}},
    {"FollowParentRotation with a parent outside the table does nothing",
     256,
     Rotation(64, {{"cParent", 40}, {"cXnpos", 3}, {"cRetVal", 5}}),
     "CmdFollowParentRotation 0 0 1 1",
     {{"cXnpos", 3}, {"cRetVal", 0}, {"dAngle", 7}}},
};

// Joins the engine setup of MotionFixture with the row parameter, so each row starts from a fresh
// fixture and no values carry over between rows.
class ParentCommands : public MotionFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ParentCommands, Row) { RunCase(GetParam()); }

// Test names come from the row titles, and gtest needs them distinct within the suite, so a new
// row needs a title of its own.
INSTANTIATE_TEST_SUITE_P(Rows, ParentCommands, ::testing::ValuesIn(kParentCases), ByTitle());

// A parent that animates and walks right, and a child that rides on it and shows only on the
// parent's frame 12. Object 5 holds the boundaries {_, 4, 9, 14, 21, 30}; the parent runs
// event 6, the child event 2.
class ParentAndChild : public MotionFixture {
 protected:
  // The child's number is above the parent's, which makes its cParent negative and covers the
  // other sign from the rows above.
  static constexpr int kParentObj = 3, kChild = 4, kDefinition = 5, kParentEvent = 6;

  ParentAndChild() {
    MakeSprite(kParentObj, kParentEvent);
    MakeSprite(kChild, kEvent);
    // Animation n runs from bounds[n] + 1 to bounds[n + 1]: animation 2 has frames 10-14 and
    // animation 4 has frames 22-30. The 99 takes no part in either range.
    const int32_t bounds[] = {99, 4, 9, 14, 21, 30};
    // The field position is in bytes and each bound is a 4-byte word, hence the step of 4.
    for (int k = 0; k < 6; ++k) SetWord(kDefinition, field::kAnimBound0 + 4 * k, bounds[k]);
    ObjectRecord& p = Obj(kParentObj);
    p.Set(field::SheetAnim, kDefinition);
    p.Set(field::SheetColumns, 4);
    p.Set(field::CellWidth, 32);
    p.Set(field::CellHeight, 16);
    p.Set(field::cNowAnm, int16_t(2));
    // Equal to cNowAnm, so the parent starts with its animation already under way and the first
    // step leads from frame 10 to 11.
    p.Set(field::LastAnim, 2);
    p.Set(field::cNowFrm, int16_t(10));
    ObjectRecord& c = Obj(kChild);
    // 3 - 4 = -1, the offset that leads from the child back to its parent.
    c.Set(field::cParent, kParentObj - kChild);
    c.Set(field::cInitX, 5);
    c.Set(field::cInitY, 7);
    c.Set(field::ParentFrame, 12);
    // CmdAddVar takes hundredths, so 200 moves the parent 2 pixels a frame.
    Script(kParentEvent, "CmdAnimateLoop\nCmdAddVar cXnpos 0 200");
    Script(kEvent, "CmdPlaceByParent 0 0\nCmdFollowParentState");
  }
  // The parent must run first: the child then reads this frame's position and animation frame.
  // After one frame it stands at 2 + 5 = 7; in the reverse order it would lag at 5.
  void Frame() {
    MotionScriptOnly(e, kParentObj);
    MotionScriptOnly(e, kChild);
  }
};

// The six frames cross the end of animation 2, so they cover both the one frame where the child
// shows and the wrap from 14 to 10. The child's x is twice the frame count plus 5.
TEST_F(ParentAndChild, ChildRidesAlongAndShowsOnTheFollowedFrame) {
  struct {
    int parentFrame;
    float childX;
    int childState;
    int wrapped;
  } frames[] = {{11, 7, 300, 0},  {12, 9, 400, 0},  {13, 11, 300, 0},
                {14, 13, 300, 0}, {10, 15, 300, 1}, {11, 17, 300, 0}};
  int n = 0;
  for (const auto& f : frames) {
    Frame();
    ++n;
    EXPECT_EQ(Obj(kParentObj).Get(field::cNowFrm), f.parentFrame) << "frame " << n;
    // The loop command reports 0 on the frame that wraps and 1 on the others.
    EXPECT_EQ(Obj(kParentObj).Get(field::cRetVal), f.wrapped ? 0 : 1) << "frame " << n;
    EXPECT_EQ(Obj(kChild).Get(field::cXnpos), f.childX) << "frame " << n;
    EXPECT_EQ(Obj(kChild).Get(field::cYnpos), 7.0f) << "frame " << n;
    EXPECT_EQ(Obj(kChild).State(), f.childState) << "frame " << n;
  }
}

// A change of animation keeps the distance from the first frame: 12 - 10 = 2, so animation 4 is
// entered at 22 + 2 = 24. That is not the followed frame 12, so the child stops.
TEST_F(ParentAndChild, ChangedAnimationKeepsTheOffsetAndTheChildHides) {
  Frame();
  Frame();  // parent on frame 12, two frames into animation 2; the child shows
  // The child has to be showing here, otherwise finding it stopped later would prove nothing.
  ASSERT_EQ(Obj(kChild).State(), kStateActive);
  // The move stays in the new script, so the child's x still advances, to 3 * 2 + 5 = 11.
  Script(kParentEvent, "CmdChangeAnimation 4\nCmdAddVar cXnpos 0 200");
  Frame();
  const ObjectRecord& p = Obj(kParentObj);
  EXPECT_EQ(p.Get(field::cNowAnm), 4);
  EXPECT_EQ(p.Get(field::cNowFrm), 24);
  EXPECT_EQ(p.Get(field::dDrawX1), 0);  // frame 24: column 0, row 6
  EXPECT_EQ(p.Get(field::dDrawY1), 96);
  EXPECT_EQ(p.Get(field::dDrawX2), 32);
  EXPECT_EQ(p.Get(field::dDrawY2), 112);
  EXPECT_EQ(Obj(kChild).State(), kStateStopped);
  EXPECT_EQ(Obj(kChild).Get(field::cXnpos), 11.0f);

  // Stepping on from the changed animation runs within its frames 22-30.
  Script(kParentEvent, "CmdAnimateLoop");
  for (int frame = 25; frame <= 30; ++frame) {
    Frame();
    EXPECT_EQ(Obj(kParentObj).Get(field::cNowFrm), frame);
  }
  // Frame 30 is the last bound, so one more step wraps to 21 + 1 = 22.
  Frame();
  EXPECT_EQ(Obj(kParentObj).Get(field::cNowFrm), 22);
}

}  // namespace
