/*
 * Steps a sprite through the frame ranges of its animations and checks the new frame, the return
 * value and the source rectangle. The ranges live in a second object, the definition, so each
 * world holds the sprite as object 1 and the definition as object 2. Animation n runs from B[n] +
 * 1 to B[n + 1], except that animation 0 starts at frame 0: here 0 to 3, 4 to 9 and 10 to 14. The
 * tests pose the sprite with Show and then call the steppers directly.
 */
#include "objects/animation.h"

#include <gtest/gtest.h>

#include <vector>

#include "motion_fixture.h"

namespace {

constexpr int kSprite = 1;
constexpr int kDefinition = 2;

using StepperFn = int32_t (*)(Engine&, int32_t);

// A sprite whose sheet has 4 columns of 16 x 8 cells starting at row 100, animated by the
// definition object 2 with boundaries B[1] = 3, B[2] = 9, B[3] = 14.
struct SheetWorld : MotionWorld {
  SheetWorld() : MotionWorld(3) {
    ObjectRecord& d = at(kDefinition);
    const int32_t bounds[] = {0, 3, 9, 14};
    for (uint32_t a = 0; a < 4; ++a) d.SetWordAt(field::kAnimBound0 + 4 * a, bounds[a]);
    ObjectRecord& s = sprite();
    s.SetKind(kKindSprite);
    s.SetState(kStateActive);
    s.Set(field::SheetAnim, kDefinition);
    s.Set(field::SheetColumns, 4);
    s.Set(field::CellWidth, 16);
    s.Set(field::CellHeight, 8);
    s.Set(field::cAnimY, 100);
  }
  ObjectRecord& sprite() { return at(kSprite); }
  // Records `anim` as the last animation too, so the next step does not count as a change of
  // animation, and zeroes the counter, so that step moves the frame at once. Another counter value
  // has to be set after this call.
  void Show(int16_t anim, int16_t frame) {
    sprite().Set(field::cNowAnm, anim);
    sprite().Set(field::cNowFrm, frame);
    sprite().Set(field::LastAnim, int32_t(anim));
    sprite().Set(field::cAnmCnt, 0);
  }
  int16_t Frame() { return sprite().Get(field::cNowFrm); }
};

}  // namespace

// A step inside the range returns 1; a loop that wraps or a one-shot held at its end returns 0. A
// frame outside the range goes to the starting end: frame 20 of animation 2 becomes 10 going
// forward and 14 going backward. The forward loop reports that as a wrap (0), the forward one-shot
// and the backward loop as a step (1).
TEST(Animation, SteppersByAnimationAndFrame) {
  struct Case {
    const char* name;
    StepperFn stepper;
    int16_t anim, frame;
    int16_t next;
    int32_t result;
  };
  const Case cases[] = {
      {"forward loop enters its range", AnimateForwardLoop, 2, 3, 10, 1},
      {"forward loop steps", AnimateForwardLoop, 2, 12, 13, 1},
      {"forward loop wraps", AnimateForwardLoop, 2, 14, 10, 0},
      {"forward loop from beyond", AnimateForwardLoop, 2, 20, 10, 0},
      {"forward once stays on the last", AnimateForwardOnce, 2, 14, 14, 0},
      {"forward once restarts from beyond", AnimateForwardOnce, 2, 20, 10, 1},
      {"forward once steps", AnimateForwardOnce, 2, 10, 11, 1},
      {"backward loop steps", AnimateBackwardLoop, 2, 12, 11, 1},
      {"backward loop wraps", AnimateBackwardLoop, 2, 10, 14, 0},
      {"backward loop from beyond", AnimateBackwardLoop, 2, 20, 14, 1},
      {"backward once stays on the first", AnimateBackwardOnce, 2, 10, 10, 0},
      {"backward once restarts from below", AnimateBackwardOnce, 2, 5, 14, 1},
      {"animation 0 forward", AnimateForwardLoop, 0, 2, 3, 1},
      {"animation 0 forward wraps", AnimateForwardLoop, 0, 3, 0, 0},
      {"animation 0 forward from below", AnimateForwardLoop, 0, -5, 0, 1},
      {"animation 0 once at the end", AnimateForwardOnce, 0, 3, 3, 0},
      {"animation 0 backward wraps", AnimateBackwardLoop, 0, 0, 3, 0},
      {"animation 0 backward once ends", AnimateBackwardOnce, 0, 0, 0, 0},
      {"animation 0 backward once from below", AnimateBackwardOnce, 0, -5, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetWorld w;
    w.Show(c.anim, c.frame);
    EXPECT_EQ(c.stepper(w.e, kSprite), c.result);
    EXPECT_EQ(w.Frame(), c.next);
    EXPECT_EQ(w.sprite().Get(field::cRetVal), c.result);
  }
}

// The counter runs 2, 1, 0, and the call that finds 0 moves the frame and reloads it from cAnimSp.
// Calls 3 and 6 therefore step, and call 7 leaves 1.
TEST(Animation, FrameChangesEveryThirdCallWithSpeedTwo) {
  SheetWorld w;
  w.Show(2, 10);
  w.sprite().Set(field::cAnimSp, 2);
  w.sprite().Set(field::cAnmCnt, 2);
  std::vector<int16_t> frames;
  for (int i = 0; i < 7; ++i) {
    AnimateForwardLoop(w.e, kSprite);
    frames.push_back(w.Frame());
  }
  EXPECT_EQ(frames, (std::vector<int16_t>{10, 10, 11, 11, 11, 12, 12}));
  // A changed animation number steps at once, whatever the counter says.
  w.sprite().Set(field::cNowAnm, int16_t(1));
  ASSERT_NE(w.sprite().Get(field::cAnmCnt), 0);
  AnimateForwardLoop(w.e, kSprite);
  // Frame 12 lies outside 4 to 9, so animation 1 is entered at its first frame.
  EXPECT_EQ(w.Frame(), 4);
  EXPECT_EQ(w.sprite().Get(field::LastAnim), 1);
  EXPECT_EQ(w.sprite().Get(field::cAnmCnt), 2);
}

TEST(Animation, SourceRectangleFollowsTheFramesCell) {
  SheetWorld w;
  w.Show(2, 9);  // steps to frame 10: column 2, row 2
  AnimateForwardLoop(w.e, kSprite);
  // x = 2 * 16 = 32 and y = 100 + 2 * 8 = 116; the right and bottom edges are one cell further and
  // exclusive.
  EXPECT_EQ(w.sprite().Get(field::dDrawX1), 32);
  EXPECT_EQ(w.sprite().Get(field::dDrawY1), 116);
  EXPECT_EQ(w.sprite().Get(field::dDrawX2), 48);
  EXPECT_EQ(w.sprite().Get(field::dDrawY2), 124);
}

TEST(Animation, ASheetWithoutColumnsKeepsItsRectangle) {
  SheetWorld w;
  w.sprite().Set(field::SheetColumns, 0);
  w.sprite().Set(field::dDrawX1, 7);
  w.Show(2, 10);
  EXPECT_EQ(AnimateForwardLoop(w.e, kSprite), 1);
  EXPECT_EQ(w.Frame(), 11);
  // With four columns frame 11 would have put 48 here. Without columns there is no cell to
  // compute, yet the frame still advances.
  EXPECT_EQ(w.sprite().Get(field::dDrawX1), 7);
}

TEST(Animation, NumbersTheDefinitionCannotHoldChangeNothing) {
  struct Case {
    const char* name;
    int32_t definition;
    int16_t anim;
  };
  const Case cases[] = {
      {"no definition", 0, 2},
      {"definition outside the table", 50, 2},
      {"negative definition", -1, 2},
      {"negative animation", kDefinition, -1},
      {"animation past the definition", kDefinition, kMaxAnimation + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetWorld w;
    w.Show(c.anim, 5);
    w.sprite().Set(field::SheetAnim, c.definition);
    // A marker: the steppers return 1 here but must not store it, so 77 has to survive in the byte
    // comparison below.
    w.sprite().Set(field::cRetVal, 77);
    ObjectRecord before = w.sprite();
    for (StepperFn f :
         {AnimateForwardLoop, AnimateBackwardLoop, AnimateForwardOnce, AnimateBackwardOnce})
      EXPECT_EQ(f(w.e, kSprite), 1);
    EXPECT_EQ(w.sprite().bytes, before.bytes);
  }
}

// An animation needs its own boundary and the next one, so the last animation reads word
// kMaxAnimation + 1. Frame 0 is below the range 21 to 25 and enters it at 21.
TEST(Animation, TheLastAnimationTheDefinitionHoldsSteps) {
  SheetWorld w;
  w.at(kDefinition).SetWordAt(field::kAnimBound0 + 4 * kMaxAnimation, 20);
  w.at(kDefinition).SetWordAt(field::kAnimBound0 + 4 * (kMaxAnimation + 1), 25);
  w.Show(kMaxAnimation, 0);
  EXPECT_EQ(AnimateForwardLoop(w.e, kSprite), 1);
  EXPECT_EQ(w.Frame(), 21);
}
