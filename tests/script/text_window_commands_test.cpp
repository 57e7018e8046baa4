#include "script/text_window_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/script_text.h"
#include "harness/case_names.h"
#include "media/draw/draw_fixture.h"
#include "media/draw/fonts.h"
#include "platform/text/text_encoding.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/text_reveal.h"
#include "script/variables.h"

namespace {

const std::filesystem::path kGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8); }

constexpr uint32_t kWhite = 0xFFFFFF;

// The pure reveal rules at the edges of an entry: nothing is read past its end.
TEST(TextReveal, StopsAtTheEndOfTheEntry) {
  struct Case {
    const char* name;
    std::string entry;
    int64_t speed;
    std::string shown;
    int32_t state;
    size_t shownEnd;
  } cases[] = {
      {"PercentEndsTheEntry", "AB%", 5, "AB ", kWindowTextEnd, 3},
      {"LeadByteEndsTheEntry", "A\x82", 5, "A\x82", kWindowTextEnd, 2},
      {"NulInsideEndsIt", std::string("AB\0CD", 5), 9, "AB", kWindowTextEnd, 2},
      {"LargestSpeed", "ABC", INT64_MAX, "ABC", kWindowTextEnd, 3},
      {"SpeedZeroIsOne", "ABC", 0, "A", kWindowRevealing, 1},
      {"PercentBeforeLineFeedStays", "A%\nB", 9, "A%\nB", kWindowTextEnd, 4},
      {"TabIsASpace", "A\tB", 9, "A B", kWindowTextEnd, 3},
      {"CodeLetterAtTheLimitIsWhole", "A%pB", 1, "A", kWindowRevealing, 1},
  };
  for (const Case& c : cases) {
    RevealedText r = RevealText(c.entry, 0, 0, c.speed, false);
    EXPECT_EQ(r.shown, c.shown) << c.name;
    EXPECT_EQ(r.stateChanged ? r.state : kWindowRevealing, c.state) << c.name;
    EXPECT_EQ(r.shownEnd, c.shownEnd) << c.name;
  }
}

// A started 32- or 16-bit display with the Gothic IPA font, the script tables, and object 1
// as a text window whose block starts at i0. The window's text is white, 16 pixels high.
class TextWindowTest : public ::testing::Test {
 protected:
  static constexpr int kWindow = 1;
  static constexpr int kWidth = 160, kHeight = 128;

  explicit TextWindowTest(int bits = 32) : t(bits) {}

  void SetUp() override {
    if (!std::filesystem::exists(kGothicFile)) GTEST_SKIP() << "fonts-ipafont-gothic missing";
    t.platform().fonts->UseFontFile(kGothicFile);
    ASSERT_TRUE(t.Start(kWidth, kHeight));
    e().shell.ScreenWidth = kWidth;
    e().shell.ScreenHeight = kHeight;
    moDraw::InitFonts(e());
    InitVarGetterTable(e());
    InitVarSetterTable(e());
    InitCommandTable(e());
    e().draw.WorkImage = moDraw::CreateObject(e(), kWidth, kWidth, moDraw::kSystemMemory);
    e().draw.WorkImageSide = kWidth;
    e().objects.ObjectTable.assign(4, {});
    Window().SetKind(kKindSprite);
    Window().SetState(kStateActive);
    Window().Set(field::dBMPID, -1);
    HitBox(8, 8, 151, 87);
    k = FindVariable("i0");
    Put(kTwSpeed, 100);
    Put(kTwSize, 16);
    Put(kTwFont, 1);
    Put(kTwRed, 255);
    Put(kTwGreen, 255);
    Put(kTwBlue, 255);
    e().scene.TextTable = {"unused", "ABCDEF", "abcdef"};
  }

  Engine& e() { return t.e(); }
  ObjectRecord& Window() { return e().objects.ObjectTable[kWindow]; }
  void HitBox(int x1, int y1, int x2, int y2) {
    Window().Set(field::cHitX1, x1);
    Window().Set(field::cHitY1, y1);
    Window().Set(field::cHitX2, x2);
    Window().Set(field::cHitY2, y2);
  }
  void Put(int slot, double v) { SetVar(e(), kWindow, k + slot, v); }
  int32_t Get(int slot) { return int32_t(GetVar(e(), kWindow, k + slot)); }

  // One call on a cleared screen.
  void Call(int text, bool shadow = false) {
    moDraw::ClearScreen(e());
    (shadow ? CmdTextWindowShadow : CmdTextWindow)(e(), kWindow, text, 0, k, 0);
  }

  std::vector<uint32_t> Pixels(platform::Surface& s) {
    std::vector<uint32_t> p;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) p.push_back(s.RawPixel(x, y));
    return p;
  }
  std::vector<uint32_t> Screen() { return Pixels(t.back()); }
  bool Blank() {
    for (uint32_t v : Screen())
      if (v) return false;
    return true;
  }

  // The back buffer with `text` drawn by the font layer itself in the window's font, in
  // `colour`, word-broken in the hit box moved by (dx, dy).
  std::vector<uint32_t> Reference(const std::string& text, int align = 0, int dx = 0, int dy = 0,
                                  uint32_t colour = kWhite) {
    moDraw::ClearScreen(e());
    moDraw::CreateFontByStyle(e(), 1, 16, 0, 0, 0, 0);
    moDraw::SetTextColors(e(), colour, 0, 1);
    const ObjectRecord& o = Window();
    moDraw::DrawTextInRect(e(), o.Get(field::cHitX1) + dx, o.Get(field::cHitY1) + dy,
                           o.Get(field::cHitX2) + 1 + dx, o.Get(field::cHitY2) + 1 + dy, text,
                           align);
    moDraw::ReleaseFont(e());
    std::vector<uint32_t> p = Screen();
    moDraw::ClearScreen(e());
    return p;
  }
  // The height of the text in the window, measured in the window's font.
  int Measure(const std::string& text) {
    moDraw::CreateFontByStyle(e(), 1, 16, 0, 0, 0, 0);
    const ObjectRecord& o = Window();
    int h = moDraw::MeasureTextInRect(e(), o.Get(field::cHitX1), o.Get(field::cHitY1),
                                      o.Get(field::cHitX2) + 1, o.Get(field::cHitY2) + 1, text);
    moDraw::ReleaseFont(e());
    return h;
  }

  DrawTest t;
  int32_t k = 0;
};

// A state left as it was.
constexpr int32_t kKept = 99;

struct Step {
  std::string shown;  // UTF-8
  int32_t state;
  int32_t pageStart;
  int32_t shownEnd;
};
struct RevealCase {
  const char* name;
  std::string text;  // UTF-8
  int speed;
  int mark;
  std::vector<Step> steps;
};

class Reveal : public TextWindowTest, public ::testing::WithParamInterface<RevealCase> {};

// Each call reveals the next bytes and reports where it stopped; the window shows exactly the
// text the step names.
TEST_P(Reveal, CallByCall) {
  const RevealCase& c = GetParam();
  e().scene.TextTable[1] = Sjis(c.text.c_str());
  Put(kTwTextNumber, 1);
  Put(kTwState, kKept);
  Put(kTwSpeed, c.speed);
  Put(kTwMark, c.mark);
  for (size_t n = 0; n < c.steps.size(); ++n) {
    const Step& s = c.steps[n];
    std::vector<uint32_t> want = Reference(Sjis(s.shown.c_str()));
    Call(1);
    EXPECT_EQ(Get(kTwState), s.state) << "call " << n + 1;
    EXPECT_EQ(Get(kTwPageStart), s.pageStart) << "call " << n + 1;
    EXPECT_EQ(Get(kTwShownEnd), s.shownEnd) << "call " << n + 1;
    EXPECT_EQ(Get(kTwTextNumber), 1);
    EXPECT_TRUE(Screen() == want) << "call " << n + 1 << " does not show \"" << s.shown << '"';
  }
}

INSTANTIATE_TEST_SUITE_P(
    TextWindow, Reveal,
    ::testing::Values(
        RevealCase{"DoubleByteCharactersWholeAtSpeedOne",
                   "あいう",
                   1,
                   0,
                   {{"あ", kKept, 0, 2},
                    {"あい", kKept, 0, 4},
                    {"あいう", kKept, 0, 6},
                    {"あいう", kWindowTextEnd, 0, 6}}},
        RevealCase{"PageBreakStartsTheNextPage",
                   "AB%pCD",
                   10,
                   0,
                   {{"AB", kWindowPageBreak, 4, 4}, {"CD", kWindowTextEnd, 4, 6}}},
        RevealCase{"PageBreakWithTheMark",
                   "AB%pCD",
                   10,
                   1,
                   {{"AB▼", kWindowPageBreak, 4, 4}, {"CD", kWindowTextEnd, 4, 6}}},
        RevealCase{"StopCodeStaysOnThePage",
                   "AB%sCD",
                   2,
                   0,
                   {{"AB", kKept, 0, 2},
                    {"AB", kWindowStopCode, 0, 4},
                    {"AB  CD", kWindowStopCode, 0, 6},
                    {"AB  CD", kWindowTextEnd, 0, 6}}},
        RevealCase{"StopCodeWithTheMark",
                   "AB%sCD",
                   2,
                   1,
                   {{"AB", kKept, 0, 2},
                    {"AB▼", kWindowStopCode, 0, 4},
                    {"AB  CD", kWindowStopCode, 0, 6},
                    {"AB  CD", kWindowTextEnd, 0, 6}}},
        RevealCase{
            "OtherCodesAreSkippedAndShowAsSpaces",
            "A%xB\tC",
            2,
            0,
            {{"A  ", kKept, 0, 3}, {"A  B ", kKept, 0, 5}, {"A  B C", kWindowTextEnd, 0, 6}}},
        RevealCase{"SpeedBelowOneIsOne", "ABC", -5, 0, {{"A", kKept, 0, 1}, {"AB", kKept, 0, 2}}},
        RevealCase{"TwoPageBreaks",
                   "A%pB%pC",
                   10,
                   0,
                   {{"A", kWindowPageBreak, 3, 3},
                    {"B", kWindowPageBreak, 6, 6},
                    {"C", kWindowTextEnd, 6, 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Writing -1 to the state or another text number to the block, or calling with another text,
// starts the window again at the first byte.
TEST_F(TextWindowTest, RestartsAtTheFirstByte) {
  struct Case {
    const char* name;
    int32_t state, blockText, calledText;
    int32_t shownEnd;
  } cases[] = {
      {"SameTextGoesOn", kWindowRevealing, 1, 1, 6},
      {"StateMinusOne", kWindowRestart, 1, 1, 2},
      {"AnotherNumberInTheBlock", kWindowRevealing, 0, 1, 2},
      {"AnotherTextCalled", kWindowRevealing, 1, 2, 2},
  };
  for (const Case& c : cases) {
    Put(kTwSpeed, 2);
    Put(kTwState, kWindowRestart);
    Call(1);
    Call(1);
    ASSERT_EQ(Get(kTwShownEnd), 4);
    Put(kTwState, c.state);
    Put(kTwTextNumber, c.blockText);
    Call(c.calledText);
    EXPECT_EQ(Get(kTwShownEnd), c.shownEnd) << c.name;
    EXPECT_EQ(Get(kTwPageStart), 0) << c.name;
    EXPECT_EQ(Get(kTwState), kWindowRevealing) << c.name;
    EXPECT_EQ(Get(kTwTextNumber), c.calledText) << c.name;
  }
}

// Lines 0 takes the lines from the hit box's height (bottom edge included) and keeps them; a
// window lower than one line does nothing beyond the restart.
TEST_F(TextWindowTest, LinesFromTheHitBox) {
  struct Case {
    const char* name;
    int top, bottom, size, lines;
    int32_t wantLines;
    bool acts;
  } cases[] = {
      {"HundredPixelsOfSize24", 0, 99, 24, 0, 4, true}, {"OneLineExactly", 0, 23, 24, 0, 1, true},
      {"LowerThanALine", 0, 22, 24, 0, 0, false},       {"SizeZeroIs24", 10, 109, 0, 0, 4, true},
      {"GivenLinesStay", 0, 22, 24, 2, 2, true},        {"UpsideDownBox", 50, 10, 16, 0, 0, false},
  };
  for (const Case& c : cases) {
    HitBox(0, c.top, 150, c.bottom);
    Put(kTwSpeed, 6);  // up to the last byte, not yet the end
    Put(kTwState, kWindowTextEnd);
    Put(kTwTextNumber, 0);
    Put(kTwShownEnd, 0);
    Put(kTwSize, c.size);
    Put(kTwLines, c.lines);
    Call(1);
    EXPECT_EQ(Get(kTwLines), c.wantLines) << c.name;
    EXPECT_EQ(Get(kTwState), kWindowRevealing) << c.name;
    EXPECT_EQ(Get(kTwShownEnd), c.acts ? 6 : 0) << c.name;
    EXPECT_EQ(Get(kTwTextNumber), c.acts ? 1 : 0) << c.name;
  }
}

// True when `at` is where a character of the CP932 text starts.
bool OnCharacter(const std::string& text, size_t at) {
  size_t i = 0;
  while (i < at) i += CharLengthAt(text, i);
  return i == at;
}

// Text taller than the window's lines scrolls: the page start moves on by whole characters
// just far enough for the rest to fit, and stays there.
TEST_F(TextWindowTest, ScrollsByWholeCharactersUntilTheTextFits) {
  HitBox(8, 8, 71, 87);  // 64 pixels wide, 80 high
  Put(kTwLines, 2);
  const std::string text = Sjis("あaいbうcえdおeかfきgくhけiこjさkしlすmせnそoたpちqつrてsとt");
  e().scene.TextTable[1] = text;
  for (int speed : {1000, 3}) {
    Put(kTwState, kWindowRestart);
    Put(kTwSpeed, speed);
    int32_t previous = 0;
    do {
      Call(1);
      const int32_t start = Get(kTwPageStart), end = Get(kTwShownEnd);
      ASSERT_GE(start, previous) << "speed " << speed;
      ASSERT_LE(start, end);
      ASSERT_TRUE(OnCharacter(text, size_t(start))) << start;
      const std::string shown = text.substr(size_t(start), size_t(end - start));
      EXPECT_LE(Measure(shown), 32) << "speed " << speed << " at " << end;
      if (start > 0) {
        size_t back = size_t(start) - 1;
        while (!OnCharacter(text, back)) --back;
        EXPECT_GT(Measure(text.substr(back, size_t(end) - back)), 32)
            << "scrolled further than needed at " << end;
      }
      previous = start;
    } while (Get(kTwState) != kWindowTextEnd);
    EXPECT_GT(previous, 0) << "never scrolled";
  }
  // Once the text ends the window keeps its page start and shows the fitted rest.
  const int32_t start = Get(kTwPageStart);
  std::vector<uint32_t> want = Reference(text.substr(size_t(start)));
  Call(1);
  EXPECT_EQ(Get(kTwPageStart), start);
  EXPECT_TRUE(Screen() == want);
}

// When the last reveal before a page break has to scroll the old page, the next page still
// starts right behind the break, with nothing of it skipped.
TEST_F(TextWindowTest, PageBreakWhileScrollingKeepsTheNextPageWhole) {
  HitBox(8, 8, 71, 87);
  Put(kTwLines, 2);
  const std::string first = Sjis("あいうえおかきくけこさしすせそたちつてと");
  e().scene.TextTable[1] = first + "%pXYZ";
  Put(kTwState, kWindowRestart);
  Put(kTwSpeed, 1000);
  Call(1);
  ASSERT_GT(Measure(first), 32) << "the first page must need scrolling";
  EXPECT_EQ(Get(kTwState), kWindowPageBreak);
  EXPECT_EQ(Get(kTwPageStart), int32_t(first.size() + 2));
  EXPECT_EQ(Get(kTwShownEnd), int32_t(first.size() + 2));
  std::vector<uint32_t> want = Reference("XYZ");
  Call(1);
  EXPECT_EQ(Get(kTwState), kWindowTextEnd);
  EXPECT_EQ(Get(kTwPageStart), int32_t(first.size() + 2));
  EXPECT_TRUE(Screen() == want);
}

// Negative lines leave no room at all: everything revealed scrolls out, and the call ends.
TEST_F(TextWindowTest, NegativeLinesShowNothing) {
  Put(kTwLines, -1);
  Call(1);
  EXPECT_EQ(Get(kTwShownEnd), 6);
  EXPECT_EQ(Get(kTwPageStart), 6);
  EXPECT_TRUE(Blank());
}

// Alignments 0 to 2 are the font layer's; any other draws nothing, though the text goes on.
TEST_F(TextWindowTest, AlignmentOutsideZeroToTwoDrawsNothing) {
  struct Case {
    int32_t align;
    bool draws;
  } cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {-1, false}};
  for (const Case& c : cases) {
    std::vector<uint32_t> want = Reference("AB", c.align);
    Put(kTwState, kWindowRestart);
    Put(kTwSpeed, 2);
    Put(kTwAlign, c.align);
    Call(1);
    EXPECT_EQ(Get(kTwShownEnd), 2) << c.align;
    if (c.draws)
      EXPECT_TRUE(Screen() == want) << c.align;
    else
      EXPECT_TRUE(Blank()) << c.align;
  }
}

// A screen window lies at its draw position, truncated toward zero.
TEST_F(TextWindowTest, ScreenWindowAtTheDrawPosition) {
  struct Case {
    float x, y;
    int dx, dy;
  } cases[] = {{10.7f, 5.2f, 10, 5}, {-3.5f, 0.9f, -3, 0}, {0, 30, 0, 30}};
  for (const Case& c : cases) {
    Window().Set(field::dXdwpos, c.x);
    Window().Set(field::dYdwpos, c.y);
    std::vector<uint32_t> want = Reference("ABCDEF", 0, c.dx, c.dy);
    Put(kTwState, kWindowRestart);
    Call(1);
    EXPECT_TRUE(Screen() == want) << c.x << ", " << c.y;
  }
}

class ShadowDepth : public TextWindowTest, public ::testing::WithParamInterface<int> {
 protected:
  ShadowDepth() : TextWindowTest(GetParam()) {}
};

// The shadow variant draws the text in RGB(16, 16, 16) one pixel right and down first, then
// the text itself over it.
TEST_P(ShadowDepth, DarkCopyOnePixelRightAndDown) {
  const uint32_t white = GetParam() == 16 ? 0xFFFF : 0xFFFFFF;
  const uint32_t shadow = GetParam() == 16 ? (2u << 11 | 4u << 5 | 2u) : 0x101010;
  Window().Set(field::dXdwpos, 4.0f);
  const std::vector<uint32_t> plain = Reference(Sjis("AB漢字"), 0, 4, 0);
  e().scene.TextTable[1] = Sjis("AB漢字");
  Call(1, true);
  const std::vector<uint32_t> got = Screen();
  int shadowPixels = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const size_t at = size_t(y * kWidth + x);
      const bool ink = plain[at] != 0;
      const bool under = x > 0 && y > 0 && plain[size_t((y - 1) * kWidth + x - 1)] != 0;
      const uint32_t want = ink ? white : under ? shadow : 0;
      ASSERT_EQ(got[at], want) << "at " << x << "," << y;
      shadowPixels += want == shadow;
    }
  EXPECT_GT(shadowPixels, 20);
  EXPECT_EQ(e().draw.Fonts.TextColor, kWhite);  // the colour the drawing layer keeps
}

INSTANTIATE_TEST_SUITE_P(TextWindow, ShadowDepth, ::testing::Values(16, 32), ByDepth());

// The window's font: a scene face by its index into the font names, else a built-in style,
// with the block's size, weight, slant, underline, angle and colour.
TEST_F(TextWindowTest, FontFromTheBlock) {
  e().draw.Fonts.Installed.fill({});
  e().draw.Fonts.InstalledCount = 0;
  moDraw::EnumFontProc(e(), {"SceneFace", 128});
  SceneRecord face;
  face.SetText("SceneFace");
  e().scene.SceneTable = {SceneRecord{}, face};
  e().scene.FontNameList = {1};
  struct Case {
    int32_t font, size, weight, italic, underline, angle;
    std::string face;
    int32_t height, escapement, wantWeight;
  } cases[] = {
      {0, 20, 1, 1, 0, 90, "SceneFace", 20, 900, 700},
      {1, 0, 0, 0, 1, 0, Sjis("標準ゴシック"), 24, 0, 400},
      {-1, 16, 2, 0, 0, -45, Sjis("標準ゴシック"), 16, -450, 0},
      {2, 16, 0, 0, 0, 0, Sjis("標準ゴシック"), 16, 0, 400},
  };
  for (const Case& c : cases) {
    Put(kTwFont, c.font);
    Put(kTwSize, c.size);
    Put(kTwWeight, c.weight);
    Put(kTwItalic, c.italic);
    Put(kTwUnderline, c.underline);
    Put(kTwAngle, c.angle);
    Put(kTwRed, 0x112);
    Put(kTwGreen, 0x34);
    Put(kTwBlue, 0x56);
    Put(kTwState, kWindowRestart);
    Call(1);
    const moDraw::FontDescription& d = e().draw.Fonts.Description;
    EXPECT_EQ(d.face, c.face) << c.font;
    EXPECT_EQ(d.height, c.height) << c.font;
    EXPECT_EQ(d.escapement, c.escapement) << c.font;
    EXPECT_EQ(d.weight, c.wantWeight) << c.font;
    EXPECT_EQ(d.italic, c.italic) << c.font;
    EXPECT_EQ(d.underline, c.underline) << c.font;
    EXPECT_EQ(e().draw.Fonts.TextColor, 0x563412u) << c.font;
    EXPECT_EQ(e().draw.Fonts.Current, nullptr) << "font left selected";
  }
  // Style 0 after the scene face: the Mincho face.
  Put(kTwFont, 0);
  e().scene.FontNameList.clear();
  Put(kTwState, kWindowRestart);
  Call(1);
  EXPECT_EQ(e().draw.Fonts.Description.face, Sjis("標準明朝"));
}

// The text number is slot a2 when given, else a1; one outside the scene's texts does nothing.
TEST_F(TextWindowTest, TextNumber) {
  SetVar(e(), kWindow, FindVariable("g0"), 2);
  CmdTextWindow(e(), kWindow, 1, FindVariable("g0"), k, 0);
  EXPECT_EQ(Get(kTwTextNumber), 2);
  for (int32_t n : {3, -1, INT32_MAX}) {
    Put(kTwState, kWindowRestart);
    Call(n);
    EXPECT_EQ(Get(kTwState), kWindowRestart) << n;
    EXPECT_TRUE(Blank()) << n;
  }
}

// A block whose 17 variables would run past the last variable is never touched.
TEST_F(TextWindowTest, BlockPastTheVariablesDoesNothing) {
  for (int32_t base : {664, 679, 680, INT32_MAX, -1, INT32_MIN}) {
    e().draw.Fonts.Description = {};
    moDraw::ClearScreen(e());
    CmdTextWindow(e(), kWindow, 1, 0, base, 0);
    EXPECT_TRUE(Blank()) << base;
    EXPECT_EQ(e().draw.Fonts.Description.height, 0) << base;
  }
  // The last block that fits is used.
  const int32_t last = kVariableSlots - kTwBlockSlots;
  e().draw.Fonts.Description = {};
  CmdTextWindow(e(), kWindow, 1, 0, last, 0);
  EXPECT_NE(e().draw.Fonts.Description.height, 0);
}

// Offsets the script left outside the entry, or a shown end before the page start, are kept
// inside the entry with the page start not past the shown end.
TEST_F(TextWindowTest, OffsetsAreBoundToTheEntry) {
  struct Case {
    int32_t pageStart, shownEnd;
    int32_t wantStart, wantEnd, wantState;
  } cases[] = {
      {4, 2, 4, 5, kKept},
      {-5, 1, 0, 2, kKept},
      {2, 100, 2, 6, kWindowTextEnd},
      {100, 100, 6, 6, kWindowTextEnd},
      {0, -3, 0, 1, kKept},
      {7, 3, 6, 6, kWindowTextEnd},
  };
  for (const Case& c : cases) {
    Put(kTwTextNumber, 1);
    Put(kTwState, kKept);
    Put(kTwSpeed, 1);
    Put(kTwPageStart, c.pageStart);
    Put(kTwShownEnd, c.shownEnd);
    Call(1);
    EXPECT_EQ(Get(kTwPageStart), c.wantStart) << c.pageStart << ", " << c.shownEnd;
    EXPECT_EQ(Get(kTwShownEnd), c.wantEnd) << c.pageStart << ", " << c.shownEnd;
    EXPECT_EQ(Get(kTwState), c.wantState) << c.pageStart << ", " << c.shownEnd;
  }
}

// Both commands sit at their opcodes.
TEST_F(TextWindowTest, CommandTableEntries) {
  EXPECT_EQ(e().script.CommandTable[130], CmdTextWindow);
  EXPECT_EQ(e().script.CommandTable[140], CmdTextWindowShadow);
}

// A window as a game runs it: its script calls the command once a frame, one byte a frame;
// the stop code is passed in one frame and reported until the end is reached.
TEST_F(TextWindowTest, AScriptRevealsTheTextFrameByFrame) {
  e().scene.TextTable[1] = "Hi%syou";
  gamedata::EventScript lines;
  std::string error;
  ASSERT_TRUE(gamedata::AssembleScript("CmdTextWindow 1 0 i0 0", lines, &error)) << error;
  gamedata::WriteEventObject(lines, e().objects.ObjectTable[2]);
  Window().Set(field::EventObject, 2);
  Window().Set(field::cScrCnt, 1);
  Put(kTwSpeed, 1);
  struct Frame {
    int32_t state, shownEnd;
  } frames[] = {{kWindowRevealing, 1}, {kWindowRevealing, 2}, {kWindowStopCode, 4},
                {kWindowStopCode, 5},  {kWindowStopCode, 6},  {kWindowStopCode, 7},
                {kWindowTextEnd, 7}};
  Put(kTwState, kWindowRestart);
  for (size_t n = 0; n < std::size(frames); ++n) {
    MotionScriptOnly(e(), kWindow);
    EXPECT_EQ(Get(kTwState), frames[n].state) << "frame " << n + 1;
    EXPECT_EQ(Get(kTwShownEnd), frames[n].shownEnd) << "frame " << n + 1;
  }
  // The text stays as shown once it has ended.
  std::vector<uint32_t> want = Reference("Hi  you");
  moDraw::ClearScreen(e());
  MotionScriptOnly(e(), kWindow);
  EXPECT_TRUE(Screen() == want);
}

class ImageWindow : public TextWindowTest, public ::testing::WithParamInterface<int> {
 protected:
  static constexpr int kCellW = 64, kCellH = 32;
  static constexpr uint32_t kPattern32 = 0x336699;

  ImageWindow() : TextWindowTest(GetParam()) {}

  void SetUp() override {
    TextWindowTest::SetUp();
    if (IsSkipped()) return;
    pattern = GetParam() == 16 ? 0x3333 : kPattern32;
    plain = t.MakeObject(kCellW, kCellH, [&](int, int) { return pattern; });
    copy = t.MakeObject(kCellW, kCellH, [&](int, int) { return pattern; });
    e().scene.SceneImageTable = {plain, copy};
    e().scene.SceneImages.assign(1, {});
    e().scene.ImageCount = 1;
    Window().Set(field::dBMPID, 0);
    Window().Set(field::CellWidth, kCellW);
    Window().Set(field::CellHeight, kCellH);
    Window().Set(field::dXdwpos, 40.0f);  // not used by an image window
    HitBox(2, 2, 61, 29);
  }

  // The image as it should look: the pattern, and the white ink of `text` drawn in the hit
  // box of the image.
  std::vector<uint32_t> Expected(const std::string& text) {
    std::vector<uint32_t> ink = Reference(text);
    std::vector<uint32_t> want;
    const uint32_t white = GetParam() == 16 ? 0xFFFF : 0xFFFFFF;
    for (int y = 0; y < kCellH; ++y)
      for (int x = 0; x < kCellW; ++x)
        want.push_back(ink[size_t(y * kWidth + x)] ? white : pattern);
    return want;
  }
  std::vector<uint32_t> Image(int id) { return Pixels(*moDraw::ObjectSurface(e(), id)); }

  uint32_t pattern = 0;
  int plain = 0, copy = 0;
};

// The text lands on the sprite's image over its pristine picture: the previous text is wiped,
// the back buffer is left alone and is the drawing target again afterwards.
TEST_P(ImageWindow, DrawsIntoTheImageOverItsWorkingCopy) {
  Put(kTwSpeed, 2);
  Call(1);
  EXPECT_TRUE(Image(plain) == Expected("AB"));
  Put(kTwState, kWindowRestart);
  e().scene.TextTable[1] = "CDEF";
  Call(1);
  EXPECT_TRUE(Image(plain) == Expected("CD"));
  EXPECT_TRUE(Blank());
  EXPECT_EQ(e().draw.BackSurface, e().draw.BackBuffer.get());
  EXPECT_TRUE(Image(copy) == std::vector<uint32_t>(size_t(kCellW * kCellH), pattern));
}

// A working copy the scene loader did not load is loaded from the image's file and kept.
TEST_P(ImageWindow, LoadsAMissingWorkingCopy) {
  t.WriteFile("win.bmp",
              MakeBmp24(kCellW, kCellH, std::vector<uint32_t>(size_t(kCellW * kCellH), 0x336699)));
  SceneRecord rec;
  rec.SetText("win.bmp");
  e().scene.SceneTable = {SceneRecord{}, rec};
  e().scene.SceneImages[0].Record = 1;
  e().scene.SceneImageTable[1] = 0;
  moDraw::ReleaseObject(e(), copy);
  Put(kTwSpeed, 3);
  Call(1);
  const int loaded = e().scene.SceneImageTable[1];
  ASSERT_NE(loaded, 0);
  EXPECT_EQ(e().draw.ImageObjectTable[size_t(loaded)].kind, moDraw::kSystemMemory);
  pattern = moDraw::ObjectSurface(e(), loaded)->RawPixel(0, 0);
  EXPECT_TRUE(Image(plain) == Expected("ABC"));
  Call(1);
  EXPECT_EQ(e().scene.SceneImageTable[1], loaded);
}

// An image number outside the scene's images draws nothing anywhere, yet the text goes on.
TEST_P(ImageWindow, ImageOutsideTheSceneDrawsNothing) {
  const std::vector<uint32_t> before = Image(plain);
  for (int32_t image : {1, 1000}) {
    Window().Set(field::dBMPID, image);
    Put(kTwState, kWindowRestart);
    Put(kTwSpeed, 2);
    Call(1);
    EXPECT_EQ(Get(kTwShownEnd), 2) << image;
    EXPECT_TRUE(Blank()) << image;
    EXPECT_TRUE(Image(plain) == before) << image;
  }
}

INSTANTIATE_TEST_SUITE_P(TextWindow, ImageWindow, ::testing::Values(16, 32), ByDepth());

}  // namespace
