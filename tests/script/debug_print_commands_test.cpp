// Debug prints on a started display, read back from the screen: the system font is a sheet
// whose every 8 x 8 cell is filled with its own number plus 1, so each cell on the back
// buffer tells which character was printed there.
#include <string>

#include "media/draw/mo_draw.h"
#include "script_fixture.h"

namespace {

constexpr int kWidth = 320, kHeight = 32;

class DebugPrint : public ScriptFixture {
 protected:
  void SetUp() override {
    platform_.nullWindow().desktop.bitsPerPixel = 32;
    e.draw.ColorDepth = 32;
    ASSERT_EQ(moDraw::Screen(e, kWidth, kHeight, 1), 1);
    const int sheet = moDraw::CreateObject(e, 128, 48, moDraw::kSystemMemory);
    ASSERT_NE(sheet, 0);
    platform::Surface* s = moDraw::ObjectSurface(e, sheet);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 128; ++x) s->SetRawPixel(x, y, uint32_t(1 + x / 8 + 16 * (y / 8)));
    e.shell.SysFontImage = sheet;
    e.objects.ObjectTable.assign(kTable + 1, {});
    for (size_t n : {size_t(kRunner), size_t(7), size_t(12)}) {
      ObjectRecord& r = e.objects.ObjectTable[n];
      r.SetKind(kKindSprite);
      r.SetState(kStateActive);
      r.Set(field::EventObject, kEvent);
      r.Set(field::cScrCnt, 1);
    }
    e.objects.CurrentObject = kRunner;
  }

  // The characters printed from (x, y) on: the leading glyph, then the text, up to the first
  // cell that shows no glyph; '?' for a cell that is not one glyph throughout.
  std::string Screen(int x, int y) {
    platform::Surface& back = *e.draw.BackBuffer;
    std::string out;
    for (int cx = x; cx + 8 <= kWidth; cx += 8) {
      const uint32_t v = back.RawPixel(cx, y);
      if (v == 0) break;
      for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i)
          if (back.RawPixel(cx + i, y + j) != v) return out + '?';
      out += char(v - 1 + 32);
    }
    return out;
  }
  // The text after the leading glyph, when there is one.
  std::string Printed(int x = 0, int y = 0) {
    std::string s = Screen(x, y);
    if (s.empty() || s[0] != '\x7F') return "(no leading glyph) " + s;
    return s.substr(1);
  }

  // Runs one line for object `runner` on a cleared screen.
  void RunLine(const std::string& line, int runner = kRunner) {
    moDraw::FillScreenRect(e, 0, 0, kWidth, kHeight, 0);
    Script(kEvent, line);
    MotionScriptOnly(e, runner);
  }

  static constexpr int kTable = 16;
};

struct PrintCase {
  const char* title;
  int runner;
  const char* setup;  // lines run first, for the runner's variables
  const char* line;
  const char* text;
};

const PrintCase kPrints[] = {
    {"the value with two decimals", 1, "CmdSetVar f0 0 150", "CmdDebugPrintVar f0", "1.50"},
    {"a negative value", 1, "CmdSetVar f0 0 -25", "CmdDebugPrintVar f0", "-0.25"},
    {"an integer variable", 1, "CmdSetVar b3 0 -4200", "CmdDebugPrintVar b3", "-42.00"},
    {"slot 0 reads 0", 1, "", "CmdDebugPrintVar 0", "0.00"},
    {"object, name and value", 12, "CmdSetVar cXpos 0 10050", "CmdShowObjectVar cXpos",
     "12)cXpos=100.50"},
    {"slot 0 has an empty name", 12, "", "CmdShowObjectVar 0", "12)=0.00"},
    {"an empty slot is named ---", 1, "", "CmdShowObjectVar 170", "1)---=0.00"},
    {"ShowVar on the running object", 12, "CmdSetVar g3 0 200", "CmdShowVar g3 0 0 0",
     "12)g3=2.00"},
    {"ShowVar of another object reads it as the current object", 1, "", "CmdShowVar cEvtID 0 0 7",
     "7)cEvtID=7.00"},
    {"ShowVar of another object's state", 1, "", "CmdShowVar cNowSt 0 0 7", "7)cNowSt=300.00"},
    {"bits of 5", 1, "CmdSetVar b0 0 500", "CmdShowVarBits b0 0 0 1",
     "1)b0=00000000 00000000 00000101"},
    {"bits of -1", 1, "CmdSetVar b0 0 -100", "CmdShowVarBits b0 0 0 1",
     "1)b0=11111111 11111111 11111111"},
    {"bits above 23 never show", 1, "CmdSetVar b0 0 1677722000",  // 2^24 + 4
     "CmdShowVarBits b0 0 0 1", "1)b0=00000000 00000000 00000100"},
    {"bits of a value truncated toward zero", 1, "CmdSetVar f0 0 -250", "CmdShowVarBits f0 0 0 1",
     "1)f0=11111111 11111111 11111110"},
    {"ShowVarBits with object 0 reads object 0", 1, "CmdSetVar b0 0 500", "CmdShowVarBits b0 0 0 0",
     "0)b0=00000000 00000000 00000000"},
};

TEST_F(DebugPrint, PrintsItsTextWithTheSystemFont) {
  Obj(7).SetState(kStateStopped);
  for (const PrintCase& c : kPrints) {
    SCOPED_TRACE(c.title);
    RunLine(c.setup, c.runner);
    RunLine(c.line, c.runner);
    EXPECT_EQ(Printed(), c.text);
  }
}

TEST_F(DebugPrint, PrintsAtTheGivenPixel) {
  RunLine("CmdSetVar f0 0 150\nCmdDebugPrintVar f0 13 9");
  EXPECT_EQ(Printed(13, 9), "1.50");
  EXPECT_EQ(e.draw.BackBuffer->RawPixel(12, 9), 0u);
  EXPECT_EQ(e.draw.BackBuffer->RawPixel(13, 8), 0u);
  RunLine("CmdShowObjectVar cRetVal 40 16\nCmdShowVarBits 0 0 0 0\nCmdShowVar 0 200 24 7");
  EXPECT_EQ(Printed(40, 16), "1)cRetVal=0.00");
  EXPECT_EQ(Printed(0, 0), "0)=00000000 00000000 00000000");
  EXPECT_EQ(Printed(200, 24), "7)=0.00");
}

TEST_F(DebugPrint, ShowVarPutsTheCurrentObjectBack) {
  for (const char* line : {"CmdShowVar cEvtID 0 0 7", "CmdShowVarBits cEvtID 0 0 12",
                           "CmdShowVar cEvtID 0 0 99", "CmdShowVarBits cNowSt 0 0 -5"}) {
    SCOPED_TRACE(line);
    RunLine(line);
    EXPECT_EQ(e.objects.CurrentObject, kRunner);
  }
  RunLine("CmdShowVarBits cEvtID 0 0 12");
  EXPECT_EQ(Printed(), "12)cEvtID=00000000 00000000 00001100");
  // An object outside the table reads as no object: its fields are 0.
  RunLine("CmdShowVar cNowSt 0 0 99");
  EXPECT_EQ(Printed(), "99)cNowSt=0.00");
}

TEST_F(DebugPrint, TheValueAndNamedPrintsPresentOnlyWhenAsked) {
  struct Row {
    const char* line;
    int presents;
  } rows[] = {
      {"CmdDebugPrintVar cRetVal 0 0 0", 0}, {"CmdDebugPrintVar cRetVal 0 0 1", 1},
      {"CmdShowObjectVar cRetVal 0 0 0", 0}, {"CmdShowObjectVar cRetVal 0 0 -3", 1},
      {"CmdShowVar cRetVal 0 0 7", 0},       {"CmdShowVarBits cRetVal 0 0 7", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const int before = platform_.nullDisplay().presents;
    RunLine(row.line);
    EXPECT_EQ(platform_.nullDisplay().presents - before, row.presents);
  }
}

// The present shows the frame as it is at that moment: a later print is not in it.
TEST_F(DebugPrint, APresentShowsThePartlyBuiltFrame) {
  RunLine("CmdDebugPrintVar cRetVal 0 0 1\nCmdDebugPrintVar cRetVal 0 16 0");
  ASSERT_FALSE(platform_.nullDisplay().frames.empty());
  const platform::PresentedFrame& shown = platform_.nullDisplay().frames.back();
  EXPECT_NE(shown.At(0, 0), 0u);
  EXPECT_EQ(shown.At(0, 16), 0u);
  EXPECT_EQ(Printed(0, 16), "0.00");
}

}  // namespace
