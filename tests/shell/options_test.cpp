/*
 * Checks how the command line is split from the program's path and how its options become engine
 * fields. Read gives one line to a new engine, runs ReadOptions and returns the fields as a plain
 * struct. An option that is absent or has no known value leaves its field at the default.
 */
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "shell/options.h"

// In the quoted Windows path the blank inside "Program Files" still has the closing quote after it
// and is passed over; the blank before -wm has none and ends the path. The quotes stay part of the
// result, and a line without such a blank is the path as a whole.
TEST(ProgramPath, EndsAtTheFirstBlankWithNoQuoteAfterIt) {
  struct Case {
    const char* full;
    const char* path;
  } cases[] = {
      {"\"C:\\Program Files\\Game\\game.exe\" -wm window", "\"C:\\Program Files\\Game\\game.exe\""},
      {"game.exe -wm window", "game.exe"},
      {"game.exe", "game.exe"},
      {"\"/opt/my games/orvane\"", "\"/opt/my games/orvane\""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FindProgramPath(c.full), c.path) << c.full;
}

namespace {

struct Options {
  int sSleepW, sRfMode, OptRefreshGiven, OptNoVsync, OptWindowMode, OptColor, WindowFlags,
      ReloadPending;
  float sSndVol, sAudVol;
};

// The values are copied out because the engine ends with this function. The list fills Options by
// position, so its order must match the fields: two swapped ints would still compile.
Options Read(const std::string& line) {
  platform::NullPlatform p(".");
  Engine e(p);
  e.shell.CommandLine = line;
  ReadOptions(e);
  return {e.script.sSleepW,     e.script.sRfMode,       e.shell.OptRefreshGiven,
          e.shell.OptNoVsync,   e.shell.OptWindowMode,  e.shell.OptColor,
          e.shell.WindowFlags,  e.shell.ReloadPending,  e.script.sSndVol,
          e.script.sAudVol};
}

}  // namespace

TEST(Options, TheTableInItsOrder) {
  Options none = Read("");
  EXPECT_EQ(none.sSleepW, 1);
  EXPECT_EQ(none.sRfMode, 1);
  EXPECT_EQ(none.OptWindowMode, 0);
  EXPECT_FLOAT_EQ(none.sSndVol, 0.9f);
  EXPECT_FLOAT_EQ(none.sAudVol, 0.9f);

  EXPECT_EQ(Read("-sleep0").sSleepW, 0);
  EXPECT_EQ(Read("-nosleep -sleep0").sSleepW, -1);  // "-nosleep" is tested later and wins
  EXPECT_EQ(Read("-nostop").WindowFlags, 3);
  EXPECT_EQ(Read("-reload").ReloadPending, 1);

  // The two options do not cancel each other: OptNoVsync stays 1 beside the mode that "-ws vsync"
  // sets.
  Options novsync = Read("-novsync -ws vsync");
  EXPECT_EQ(novsync.sRfMode, 1);
  EXPECT_EQ(novsync.OptRefreshGiven, 1);
  EXPECT_EQ(novsync.OptNoVsync, 1);
  Options ws = Read("-ws novsync");
  EXPECT_EQ(ws.sRfMode, 0);
  EXPECT_EQ(ws.OptRefreshGiven, 1);
  EXPECT_EQ(Read("-ws novsync -ws vsync").sRfMode, 1);  // "-ws vsync" wins
  EXPECT_EQ(Read("-ws").OptRefreshGiven, 0);

  // Mode 0 means that none was chosen, so a bare "-wm" reads the same as no option.
  struct Mode {
    const char* line;
    int mode;
  } modes[] = {{"-wm full", 1}, {"-wm window", 2}, {"-wm w2", 3}, {"-wm w3", 4},
               {"-wm w4", 5},   {"-wm wh", 6},     {"-wm wq", 7}, {"-wm", 0},
               {"-wm wq -wm full", 1}};
  for (const auto& m : modes) EXPECT_EQ(Read(m.line).OptWindowMode, m.mode) << m.line;
  EXPECT_EQ(Read("-color 16").OptColor, 1);
  EXPECT_EQ(Read("-color 32").OptColor, 2);
  EXPECT_EQ(Read("-color 24").OptColor, 0);
}

// In "-vs 50" the number starts at the fourth character after the dash, and 50 percent becomes
// 0.5. "-vs" and "-vs " end before that place and keep 0.9, while "abc" is there but reads as 0.
// Values over 100 are not capped: 150 gives 1.5.
TEST(Options, VolumesReadTheNumberFourCharactersOnWhenItIsThere) {
  struct Case {
    const char* line;
    float snd, aud;
  } cases[] = {
      {"-vs 50", 0.5f, 0.9f},   {"-vs 150", 1.5f, 0.9f}, {"-va 20 -vs 70", 0.7f, 0.2f},
      {"-vs abc", 0.0f, 0.9f},  {"-vs", 0.9f, 0.9f},      {"-wm window -vs ", 0.9f, 0.9f},
      {"-vs 5", 0.05f, 0.9f},
  };
  for (const auto& c : cases) {
    Options o = Read(c.line);
    EXPECT_FLOAT_EQ(o.sSndVol, c.snd) << c.line;
    EXPECT_FLOAT_EQ(o.sAudVol, c.aud) << c.line;
  }
}

TEST(Options, LongCommandLinesAreKeptWhole) {
  // The option starts after 400 other characters, so a line cut to a shorter buffer would lose it.
  std::string line(400, 'x');
  line += " -wm w3";
  EXPECT_EQ(Read(line).OptWindowMode, 4);
}
