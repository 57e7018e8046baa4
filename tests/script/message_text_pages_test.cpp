#include "gamedata/script_text.h"
#include "message_text_fixture.h"
#include "script/interpreter.h"

namespace {

using namespace message_text;

// The window's text area holds one line of 26 rows (4 to 30); the second line overflows. A
// line of seven half-width bytes fills the area's width.
constexpr const char* kTwoLines = "AAAAAAAAB";

// States the script sets to hold the window: the command leaves the block as it is.
TEST_F(MessageTextTest, HoldingStatesAndBadArgumentsDoNothing) {
  Texts({"ABCDEF"});
  const struct {
    const char* title;
    double state;
    double textNumber;
    int32_t base;
  } kCases[] = {
      {"page wait", kPageWait, 0, kBase},
      {"stopped", kStopped, 0, kBase},
      {"ended", kEnded, 0, kBase},
      {"above 4", 5, 0, kBase},
      {"below -1", -2, 0, kBase},
      {"text number -1", kTyping, -1, kBase},
      {"text number past the table", kTyping, 1, kBase},
      {"a block past the variables", kTyping, 0, 620},
      {"a block at slot 0", kTyping, 0, 0},
  };
  for (const auto& c : kCases) {
    SetB(msgState, c.state);
    SetB(msgTextShown, 9);
    SetB(msgShownEnd, 2);
    SetVar(e(), kWindow, kTextSlot, c.textNumber);
    Run(0, c.base);
    EXPECT_EQ(B(msgState), c.state) << c.title;
    EXPECT_EQ(B(msgTextShown), 9) << c.title;
    EXPECT_EQ(B(msgShownEnd), 2) << c.title;
    EXPECT_EQ(Display().RawPixel(0, 0) & 0xFFFFFF, 0x808080u) << c.title << ": image untouched";
  }
}

// The script restarts the text with -1, a new text number starts that text, and the same
// number in state 0 goes on where it stopped.
TEST_F(MessageTextTest, RestartNewTextAndContinue) {
  Texts({"ABCDEF", "XY"});
  Start(0, 2);
  Run();
  EXPECT_EQ(B(msgState), kTyping);
  EXPECT_EQ(B(msgShownEnd), 2);
  Run();
  EXPECT_EQ(B(msgShownEnd), 4);
  EXPECT_EQ(B(msgPenX), kX1 + 48);

  SetB(msgState, kRestart);
  Run();
  EXPECT_EQ(B(msgState), kTyping);
  EXPECT_EQ(B(msgShownEnd), 2);
  EXPECT_EQ(B(msgPenX), kX1 + 24);

  SetVar(e(), kWindow, kTextSlot, 1);
  SetB(msgWait, 5);  // a new text starts at once
  Run();
  EXPECT_EQ(B(msgTextShown), 1);
  EXPECT_EQ(B(msgShownEnd), 2);
  EXPECT_EQ(B(msgPenX), kX1 + 24);
  Run();
  EXPECT_EQ(B(msgState), kEnded);
  SetB(msgState, kTyping);  // the end is met again
  Run();
  EXPECT_EQ(B(msgState), kEnded);
  EXPECT_EQ(B(msgShownEnd), 2);
}

TEST_F(MessageTextTest, PageBreakWaitsThenStartsAFreshPageThere) {
  Texts({"AB%pCD"});
  Start(0, 10);
  Run();
  EXPECT_EQ(B(msgState), kPageWait);
  EXPECT_EQ(B(msgShownEnd), 4);
  EXPECT_EQ(B(msgPageStart), 4);
  Run();
  EXPECT_EQ(B(msgShownEnd), 4);
  SetB(msgState, kTyping);
  Run();
  EXPECT_EQ(B(msgState), kEnded);
  EXPECT_EQ(B(msgShownEnd), 6);
  EXPECT_EQ(B(msgPageStart), 4);
  EXPECT_EQ(B(msgPenX), kX1 + 24);  // CD from the area's corner
}

TEST_F(MessageTextTest, StopGoesOnOnTheSamePage) {
  Texts({"A%sB%0"});
  Start(0, 10);
  Run();
  EXPECT_EQ(B(msgState), kStopped);
  EXPECT_EQ(B(msgShownEnd), 3);
  SetB(msgState, kTyping);
  Run();
  EXPECT_EQ(B(msgState), kEnded);
  EXPECT_EQ(B(msgPenX), kX1 + 24);
  EXPECT_EQ(B(AnchorX(0)), kX1 + 24);
}

// Offsets the script wrote beyond the text are kept inside it.
TEST_F(MessageTextTest, ShownEndAndPageStartFromTheScriptStayInsideTheText) {
  Texts({"ABC"});
  Start(0, 10);
  Run();
  const struct {
    double shownEnd, pageStart;
    double expectEnd;
  } kCases[] = {{100, 0, 3}, {-50, 1, 3}, {2, 500, 3}, {1, -7, 3}};
  for (const auto& c : kCases) {
    SetB(msgState, kTyping);
    SetB(msgShownEnd, c.shownEnd);
    SetB(msgPageStart, c.pageStart);
    Run();
    EXPECT_EQ(B(msgState), kEnded) << c.shownEnd << " " << c.pageStart;
    EXPECT_EQ(B(msgShownEnd), c.expectEnd) << c.shownEnd << " " << c.pageStart;
  }
}

// The budget counts bytes, but a double-byte glyph is never split: speed 1 (and a speed
// below 1, taken as 1) types one whole glyph a frame.
TEST_F(MessageTextTest, SpeedOneTypesWholeGlyphs) {
  Texts({Sjis("あいA")});
  for (int32_t speed : {1, 0, -5}) {
    Start(0, speed);
    std::vector<double> ends;
    for (int k = 0; k < 4; ++k) {
      Run();
      ends.push_back(B(msgShownEnd));
    }
    EXPECT_EQ(ends, (std::vector<double>{2, 4, 5, 5})) << "speed " << speed;
    EXPECT_EQ(B(msgState), kEnded);
  }
}

TEST_F(MessageTextTest, StepDelayTypesEveryFourthFrame) {
  Texts({"%T3ABCDEF"});
  Start(0, 1);
  std::vector<double> ends;
  for (int k = 0; k < 12; ++k) {
    Run();
    ends.push_back(B(msgShownEnd));
  }
  EXPECT_EQ(ends, (std::vector<double>{3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5}));
  EXPECT_EQ(B(msgWait), 0);
}

TEST_F(MessageTextTest, OneOffWaitHoldsOnlyAfterItsStep) {
  Texts({"A%t2BCD"});
  Start(0, 2);
  std::vector<double> ends, waits;
  for (int k = 0; k < 5; ++k) {
    Run();
    ends.push_back(B(msgShownEnd));
    waits.push_back(B(msgWait));
  }
  EXPECT_EQ(ends, (std::vector<double>{4, 4, 4, 6, 7}));
  EXPECT_EQ(waits, (std::vector<double>{2, 1, 0, 0, 0}));
}

// Overflow mode 0: frames scroll by the step without typing until the line fits.
TEST_F(MessageTextTest, OverflowScrollsUntilTheLineFits) {
  const struct {
    int32_t step;
    std::vector<double> penY;  // after each frame
    std::vector<double> ends;
  } kCases[] = {
      {2, {30, 28, 26, 26}, {7, 7, 7, 9}},
      {0, {30, 29, 28, 27, 26, 26}, {7, 7, 7, 7, 7, 9}},  // below 1 taken as 1
      {50, {30, 18, 18}, {7, 7, 9}},                      // at most the 12-row margin
  };
  for (const auto& c : kCases) {
    Texts({kTwoLines});
    Start(0, 100);
    SetB(msgScrollStep, c.step);
    std::vector<double> penY, ends;
    for (size_t k = 0; k < c.penY.size(); ++k) {
      Run();
      penY.push_back(B(msgPenY));
      ends.push_back(B(msgShownEnd));
    }
    EXPECT_EQ(penY, c.penY) << "step " << c.step;
    EXPECT_EQ(ends, c.ends) << "step " << c.step;
  }
}

TEST_F(MessageTextTest, ScrollingMovesTheTextAndTheAnchorsUp) {
  Texts({"%0:5A%1AAAAAAB"});
  Start(0, 100);
  SetB(msgScrollStep, 3);
  Run();
  int top = -1;
  for (int y = 0; y < kHeight && top < 0; ++y)
    if (Ink(kX1, y, kX2, y + 1) > 0) top = y;
  ASSERT_GT(top, kY1);
  Run();  // one scroll
  EXPECT_EQ(B(msgPenY), 27);
  EXPECT_EQ(B(AnchorY(0)), kY1 - 3);
  EXPECT_EQ(B(AnchorY(1)), kY1 - 3);
  EXPECT_EQ(B(AnchorX(1)), kX1 + 12);
  EXPECT_GT(Ink(kX1, top - 3, kX2, top - 2), 0) << "the first ink row moved up by the step";
  Run();  // a second scroll: anchors still above 0 move once more, below 0 they are gone
  EXPECT_EQ(B(AnchorY(0)), kY1 - 6);
  EXPECT_EQ(B(msgPenY), 24);
  Run();  // the line fits and is typed; gone anchors stay where they are
  EXPECT_EQ(B(AnchorY(0)), kY1 - 6);
  EXPECT_EQ(B(msgState), kEnded);
}

TEST_F(MessageTextTest, OverflowPageWaitStartsTheNextPageWhereTheTextStopped) {
  Texts({kTwoLines});
  Start(0, 100);
  SetB(msgOverflow, kOverflowPageWait);
  Run();
  EXPECT_EQ(B(msgShownEnd), 7);
  Run();
  EXPECT_EQ(B(msgState), kPageWait);
  EXPECT_EQ(B(msgShownEnd), 7);
  EXPECT_EQ(B(msgPageStart), 7);
  SetB(msgState, kTyping);
  Run();
  EXPECT_EQ(B(msgState), kEnded);
  EXPECT_EQ(B(msgShownEnd), 9);
  EXPECT_EQ(B(msgPenX), kX1 + 24);
  EXPECT_EQ(B(msgPenY), kY1);
}

// Continuous scrolling moves the window every frame and types while the pen is high enough.
TEST_F(MessageTextTest, ContinuousScrollTypesWhileScrolling) {
  Texts({kTwoLines});
  Start(0, 100);
  SetB(msgOverflow, kOverflowContinuous);
  SetB(msgScrollStep, 2);
  std::vector<double> penY, ends;
  for (int k = 0; k < 10; ++k) {
    Run();
    penY.push_back(B(msgPenY));
    ends.push_back(B(msgShownEnd));
  }
  // From 30 the pen rises 2 a frame; at 14 the line fits above dDrawY2 - 24 and is typed in
  // the same frame.
  EXPECT_EQ(penY, (std::vector<double>{30, 28, 26, 24, 22, 20, 18, 16, 14, 14}));
  EXPECT_EQ(ends, (std::vector<double>{7, 7, 7, 7, 7, 7, 7, 7, 9, 9}));
}

// A jump with no text variable restarts the same text; with one, the target text starts.
TEST_F(MessageTextTest, JumpsRestartOrChangeTheText) {
  Texts({"A%j1", "BC"});
  Start(0, 10);
  for (int k = 0; k < 2; ++k) {
    CmdMessageText(e(), kWindow, 0, 0, kBase, 0);
    EXPECT_EQ(B(msgShownEnd), 0);
    EXPECT_EQ(B(msgTextShown), 0);
    EXPECT_EQ(B(msgPenX), kX1 + 12);
  }
  Start(0, 10);
  Run();
  EXPECT_EQ(TextVar(), 1);
  EXPECT_EQ(B(msgShownEnd), 0);
  Run();
  EXPECT_EQ(B(msgTextShown), 1);
  EXPECT_EQ(B(msgState), kEnded);
  EXPECT_EQ(B(msgShownEnd), 2);
  EXPECT_EQ(B(msgPenX), kX1 + 24);
}

// A jump to a number past the text table stops the window until the script changes it.
TEST_F(MessageTextTest, JumpPastTheTableFreezesTheWindow) {
  Texts({"A%j50"});
  Start(0, 10);
  Run();
  EXPECT_EQ(TextVar(), 50);
  SetB(msgPenX, 77);
  Run();
  EXPECT_EQ(B(msgTextShown), 0);
  EXPECT_EQ(B(msgPenX), 77);
}

// A scroll step when the frame leaves no rows below the text area: still one row a frame.
TEST_F(MessageTextTest, ScrollWithoutAMarginStillMoves) {
  Obj(kWindow).Set(field::dDrawY2, kY2);
  Texts({kTwoLines});
  Start(0, 100);
  SetB(msgScrollStep, 5);
  Run();
  Run();
  EXPECT_EQ(B(msgPenY), 29);
}

// The window's own script runs the command every frame through the command table.
TEST_F(MessageTextTest, TheWindowsScriptTypesTheText) {
  gamedata::EventScript lines;
  std::string error;
  ASSERT_TRUE(gamedata::AssembleScript("CmdMessageText 0 l0 i0 0", lines, &error)) << error;
  gamedata::WriteEventObject(lines, Obj(2));
  Obj(kWindow).Set(field::EventObject, 2);
  Obj(kWindow).Set(field::cScrCnt, 1);
  Texts({"ABC"});
  Start(0, 2);
  MotionScriptOnly(e(), kWindow);
  EXPECT_EQ(B(msgShownEnd), 2);
  MotionScriptOnly(e(), kWindow);
  EXPECT_EQ(B(msgShownEnd), 3);
  EXPECT_EQ(B(msgState), kEnded);
}

}  // namespace

namespace {

// A working copy that cannot be loaded is looked for once a page, when the page starts: its
// failure shows once a page, not on every frame that types.
TEST_F(MessageTextTest, AWorkingCopyThatCannotLoadIsReportedOnceAPage) {
  e().scene.SceneTable[0].SetText("nothing.bmp");  // the display image is already loaded
  Texts({"ABC%pDE%0"});
  Start(0, 1);
  auto runUntil = [&](double state) {
    for (int k = 0; k < 40 && B(message_text::msgState) != state; ++k) Run();
  };
  runUntil(message_text::kPageWait);
  ASSERT_EQ(B(message_text::msgState), message_text::kPageWait);
  ASSERT_EQ(t.boxes().size(), 1u);
  EXPECT_NE(t.boxes()[0].text.find("nothing.bmp"), std::string::npos) << t.boxes()[0].text;
  SetB(message_text::msgState, message_text::kTyping);
  runUntil(message_text::kEnded);
  ASSERT_EQ(B(message_text::msgState), message_text::kEnded);
  EXPECT_EQ(t.boxes().size(), 2u);
  EXPECT_EQ(CopyId(), 0);
}

}  // namespace

namespace {

// A working copy gone in the middle of a page (a load or a relaunch brings the scene back
// without it) is loaded again, once: one that cannot load is reported once, not every frame.
TEST_F(MessageTextTest, AWorkingCopyGoneInTheMiddleOfAPageIsLoadedOnce) {
  Texts({"ABCDEFGH"});
  Start(0, 1);
  Frames(3);
  ASSERT_NE(CopyId(), 0);
  ASSERT_EQ(B(message_text::msgShownEnd), 3);
  struct Case {
    const char* what;
    const char* file;
    size_t boxes;  // messages shown while the rest of the page types
    bool copy;     // the window has a working copy again
  } cases[] = {
      {"a copy that loads", "win.bmp", 0, true},
      {"a copy that cannot load", "nothing.bmp", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(0, 1);
    Frames(3);
    moDraw::ReleaseObject(e(), CopyId());
    e().scene.SceneImageTable[3] = 0;
    e().scene.SceneTable[0].SetText(c.file);
    moDraw::ClearObject(e(), e().scene.SceneImageTable[0]);
    const size_t shown = t.boxes().size();
    Frames(4);
    EXPECT_EQ(B(message_text::msgShownEnd), 7);
    EXPECT_EQ(t.boxes().size() - shown, c.boxes);
    EXPECT_EQ(CopyId() != 0, c.copy);
    // The letters typed since show only through a working copy.
    EXPECT_EQ(Ink(0, 0, kWidth, kHeight, 0x808080) > 0, c.copy);
    e().scene.SceneTable[0].SetText("win.bmp");
  }
}

}  // namespace
