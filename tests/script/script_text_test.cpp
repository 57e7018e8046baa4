// The builder's readable script lines.
#include "gamedata/script_text.h"

#include <gtest/gtest.h>

#include "script/variables.h"

namespace {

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
  EXPECT_EQ(s[1], (ScriptLine{20, 16, 599, 0, 0}));
  EXPECT_EQ(s[2], (ScriptLine{8, 0, 0, 0, 0}));
  for (int n = 3; n < 50; ++n) EXPECT_EQ(s[n], ScriptLine{}) << n;
}

TEST(ScriptText, MistakesNameTheLine) {
  struct Row {
    std::string text;
    const char* message;
  } rows[] = {
      {"CmdSetVar b0\nCmdNoSuchCommand 1", "line 2: unknown command \"CmdNoSuchCommand\""},
      {"CmdSetVar bb0 1", "line 1: unknown variable \"bb0\""},
      {"CmdSetVar 1 2 3 4 5", "line 1: more than four arguments"},
      {"CmdSetVar 99999999999", "unknown variable"},
      {[] {
         std::string t;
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
  EXPECT_EQ(r.WordAt(0x004 + 20), 5);
  EXPECT_EQ(r.WordAt(0x008 + 20), 49);
  EXPECT_EQ(r.State(), 0);
}

}  // namespace
