// The builder's readable script lines.
#include "gamedata/script_text.h"

#include <gtest/gtest.h>

#include "gamedata/game.h"
#include "scene/event_data.h"
#include "script/variables.h"

namespace {

// Checks how readable script text becomes the numeric lines of an event object. Text goes through
// AssembleScript into a table of script lines, which WriteEventObject puts into an object's words.
// The description tests go the longer way, from an eventdata block through ParseDescription to
// file contents that ParseEventData reads back. The mistake tests look for a part of the error
// text, so the words around that part do not matter to them.
TEST(ScriptText, AssemblesNamesNumbersAndVariables) {
  gamedata::EventScript s;
  std::string error;
  ASSERT_TRUE(
      gamedata::AssembleScript("# a comment line\n"
                               "\n"
                               "CmdSetVar cXpos, 0, -150   # x = -1.5\n"
                               "20 0x10 g99\n"
                               "CmdEndScript\n",
                               s, &error))
      << error;
  EXPECT_EQ(s[0], (ScriptLine{6, 10, 0, -150, 0}));
  // An opcode may be a plain number and an argument may be hexadecimal, so 0x10 gives 16. g99 is
  // slot 599 because g0 is slot 500.
  EXPECT_EQ(s[1], (ScriptLine{20, 16, 599, 0, 0}));
  EXPECT_EQ(s[2], (ScriptLine{8, 0, 0, 0, 0}));
  for (int n = 3; n < 50; ++n) EXPECT_EQ(s[n], ScriptLine{}) << n;
}

TEST(ScriptText, MistakesNameTheLine) {
  struct Row {
    // 99999999999 does not fit in 32 bits; it has to fail as an unknown variable, not wrap to some
    // other number.
    std::string text;
    const char* message;
  } rows[] = {
      {"CmdSetVar b0\nCmdNoSuchCommand 1", "line 2: unknown command \"CmdNoSuchCommand\""},
      {"CmdSetVar bb0 1", "line 1: unknown variable \"bb0\""},
      {"CmdSetVar 1 2 3 4 5", "line 1: more than four arguments"},
      {"CmdSetVar 99999999999", "unknown variable"},
      {[] {
         std::string t;
         // One line more than a script holds; the error names the first line that does not fit.
         for (int n = 0; n < 51; ++n) t += "CmdEndScript\n";
         return t;
       }(),
       "line 51: more than 50 script lines"},
  };
  for (const Row& row : rows) {
    gamedata::EventScript s;
    std::string error;
    EXPECT_FALSE(gamedata::AssembleScript(row.text, s, &error)) << row.text;
    EXPECT_NE(error.find(row.message), std::string::npos) << error;
  }
}

TEST(ScriptText, WritesAnEventObject) {
  gamedata::EventScript s;
  ASSERT_TRUE(gamedata::AssembleScript("CmdAddVar b1 0 100\nCmdGoto 49", s));
  ObjectRecord r;
  gamedata::WriteEventObject(s, r);
  EXPECT_EQ(r.Kind(), kKindEvent);
  EXPECT_EQ(r.WordAt(0x004), 14);
  EXPECT_EQ(r.WordAt(0x008), 101);
  // Script lines lie 20 bytes apart, five 32-bit words each: the opcode, then four arguments.
  EXPECT_EQ(r.WordAt(0x004 + 20), 5);
  EXPECT_EQ(r.WordAt(0x008 + 20), 49);
  EXPECT_EQ(r.State(), 0);
}

}  // namespace

namespace {

TEST(ScriptText, DescriptionObjectsTakeReadableScripts) {
  const std::string text =
      "eventdata s.evt\n"
      "  object\n"
      "    kind sprite\n"
      "    EventObject 1\n"
      "  object\n"
      "    script\n"
      "      CmdFirstRunBranch 0 2   # set up once\n"
      "      CmdSetVar cXadd 0 150\n"
      "      CmdAddVar g0 0 100\n"
      "    end\n"
      "end\n";
  gamedata::Game game;
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(text, ".", game, &error)) << error;
  EventImage image;
  ASSERT_TRUE(ParseEventData(game.files.at("s.evt"), image));
  ASSERT_EQ(image.records.size(), 2u);
  const ObjectRecord& ev = image.records[1];
  // The description gives this object no kind; its script block alone makes it an event object.
  EXPECT_EQ(ev.Kind(), kKindEvent);
  EXPECT_EQ(ev.Line(0), (ScriptLine{1, 0, 2, 0, 0}));
  EXPECT_EQ(ev.Line(1), (ScriptLine{6, 18, 0, 150, 0}));
  EXPECT_EQ(ev.Line(2), (ScriptLine{14, 500, 0, 100, 0}));
  EXPECT_EQ(ev.Line(3), ScriptLine{});
}

TEST(ScriptText, DescriptionScriptMistakesNameTheLine) {
  struct Row {
    const char* text;
    const char* message;
  } rows[] = {
      {"eventdata s.evt\n object\n  script\n   CmdNope\n  end\nend\n",
       "line 5: script line 1: unknown command"},
      {"eventdata s.evt\n object\n  script\n   CmdEndScript\n", "no 'end'"},
  };
  for (const Row& row : rows) {
    gamedata::Game game;
    std::string error;
    EXPECT_FALSE(gamedata::ParseDescription(row.text, ".", game, &error)) << row.text;
    EXPECT_NE(error.find(row.message), std::string::npos) << error;
  }
}

}  // namespace
