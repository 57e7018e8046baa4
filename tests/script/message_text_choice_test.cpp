#include "message_text_fixture.h"
#include "script/message_text/choice_step.h"

namespace {

using namespace message_text;

class MessageChoice : public MessageTextTest {
 protected:
  // Text 0 ends in a choice; the other texts are the targets.
  void Choose(const std::string& text) {
    std::vector<std::string> texts(30, "T");
    texts[0] = text;
    Texts(texts);
    Start(0, 100);
    Run();
    ASSERT_EQ(B(msgState), kChoosing);
  }
  void Keys(bool up, bool right, bool down, bool left) {
    e().script.sKArwU = up;
    e().script.sKArwR = right;
    e().script.sKArwD = down;
    e().script.sKArwL = left;
  }
};

TEST_F(MessageChoice, TheSelectedAnchorsTargetGoesIntoTheTextVariable) {
  Choose("%1:25A%?");
  EXPECT_EQ(B(msgChoice), 1);
  EXPECT_EQ(B(msgChoiceX), kX1);
  EXPECT_EQ(B(msgChoiceY), kY1);
  Run();
  EXPECT_EQ(TextVar(), 25);
  EXPECT_EQ(B(msgState), kChoosing);
  // The script confirms: the chosen text starts from its beginning.
  SetB(msgState, kTyping);
  Run();
  EXPECT_EQ(B(msgTextShown), 25);
  EXPECT_EQ(B(msgState), kEnded);
}

TEST_F(MessageChoice, AnAnchorWithoutTargetKeepsTheTextShown) {
  Choose("%1A%?");
  SetVar(e(), kWindow, kTextSlot, 0);
  Run();
  EXPECT_EQ(TextVar(), 0);
}

TEST_F(MessageChoice, ATargetPastTheTableFreezesTheChoosingState) {
  Choose("%0:99999%1:5%?");
  Run();
  EXPECT_EQ(TextVar(), 99999);
  Keys(false, false, true, false);
  Run(kChoiceUpDown);  // the text number names no entry: nothing moves
  EXPECT_EQ(B(msgChoice), 0);
  EXPECT_EQ(TextVar(), 99999);
}

// Keys move the selection once per change of input, wrapping at both ends.
TEST_F(MessageChoice, KeysMoveOncePerPressAndWrap) {
  Choose("%0:10A%2:12B%5:15C%?");
  const struct {
    const char* title;
    bool up, right, down, left;
    int32_t flags;
    double choice;
  } kFrames[] = {
      {"down", false, false, true, false, kChoiceUpDown, 2},
      {"down held", false, false, true, false, kChoiceUpDown, 2},
      {"released", false, false, false, false, kChoiceUpDown, 2},
      {"down again", false, false, true, false, kChoiceUpDown, 5},
      {"released", false, false, false, false, kChoiceUpDown, 5},
      {"down past the last wraps", false, false, true, false, kChoiceUpDown, 0},
      {"up", true, false, false, false, kChoiceUpDown, 5},
      {"right without its flag", false, true, false, false, kChoiceUpDown, 5},
      {"left with its flag", false, false, false, true, kChoiceLeftRight, 2},
      {"down without its flag", false, false, true, false, kChoiceLeftRight, 2},
      {"right with its flag", false, true, false, false, kChoiceLeftRight | kChoiceUpDown, 5},
      {"up and down together: back, then on", true, false, true, false, kChoiceUpDown, 5},
  };
  for (const auto& f : kFrames) {
    Keys(f.up, f.right, f.down, f.left);
    Run(f.flags);
    EXPECT_EQ(B(msgChoice), f.choice) << f.title;
    EXPECT_EQ(TextVar(), 10 + f.choice) << f.title;
  }
  EXPECT_EQ(B(msgChoiceX), kX1 + 24);
}

TEST_F(MessageChoice, JoystickAndReplayCountAsArrows) {
  Choose("%0:10A%2:12B%?");
  e().input.JoystickStates[1].Axes[moSystem::kAxisY] = 500;
  Run(kChoiceUpDown);
  EXPECT_EQ(B(msgChoice), 2);
  e().input.JoystickStates[1].Axes[moSystem::kAxisY] = 0;
  Run(kChoiceUpDown);
  e().script.ReplayInputFlags[0] = 1;  // up
  Run(kChoiceUpDown);
  EXPECT_EQ(B(msgChoice), 0);
}

// The mouse picks the nearest anchor whose line it is on and that starts left of it.
TEST_F(MessageChoice, MouseSelectsTheNearestAnchorLeftOfIt) {
  Choose("%0:10AAA%1:11B%?");  // anchors at x 4 and 40 of the image
  Obj(kWindow).Set(field::cXnpos, 100.0f);
  Obj(kWindow).Set(field::cYnpos, 50.0f);
  const struct {
    int x, y;
    double choice;
  } kCases[] = {
      {150, 60, 1},  // both candidates, anchor 1 nearer
      {120, 60, 0},  // left of anchor 1
      {500, 78, 1},  // no right-hand bound; the line's bottom row counts
      {150, 79, 1},  // below the line: nothing selected, the choice stays
      {103, 60, 1},  // left of both
      {140, 54, 1},  // exactly at anchor 1
      {104, 54, 0},  // exactly at anchor 0
  };
  for (const auto& c : kCases) {
    e().shell.MouseX = c.x;
    e().shell.MouseY = c.y;
    Run(kChoiceMouse);
    EXPECT_EQ(B(msgChoice), c.choice) << c.x << "," << c.y;
  }
  e().shell.MouseX = 150;
  e().shell.MouseY = 60;
  Run(0);  // without the mouse flag the mouse is not read
  EXPECT_EQ(B(msgChoice), 0);
}

TEST_F(MessageChoice, EqualDistancesGoToTheLowerAnchor) {
  Choose("%3:13%1:11%?");  // two anchors at the same place
  e().shell.MouseX = 50;
  e().shell.MouseY = 10;
  Run(kChoiceMouse);
  EXPECT_EQ(B(msgChoice), 1);
}

// A selection the script moved outside 0-9 still finds anchors and writes no stray target.
TEST_F(MessageChoice, SelectionOutsideTheAnchorsFromTheScript) {
  Choose("%0:10A%2:12B%?");
  SetB(msgChoice, 40);
  Run();
  EXPECT_EQ(TextVar(), 0);  // no anchor 40: the text shown
  Keys(true, false, false, false);
  Run(kChoiceUpDown);
  EXPECT_EQ(B(msgChoice), 2);
  SetB(msgChoice, -7);
  Keys(false, false, true, false);
  Run(kChoiceUpDown);
  EXPECT_EQ(B(msgChoice), 0);
}

}  // namespace
