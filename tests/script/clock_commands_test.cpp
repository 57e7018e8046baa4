// The clock command and the fixed-resolution sine and cosine commands.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "script_fixture.h"

namespace {

class ClockCommands : public ScriptFixture {
 protected:
  // The clock the test sets by hand; the command reads its time from here, which makes the
  // expected slots exact.
  platform::ManualClock& clock() { return platform_.manualClock(); }
};

TEST_F(ClockCommands, LocalTimeFillsEightSlotsInOrder) {
  // A consistent date: 18 December 2026 is a Friday, which is day 5 when Sunday is 0. The expected
  // list is written out again below so that the slot order is checked against plain numbers.
  clock().localTime = {2026, 12, 18, 13, 5, 9, 250, 5};
  const int32_t expect[] = {2026, 12, 18, 13, 5, 9, 250, 5};
  struct Base {
    const char* first;
    std::vector<std::string> names;
  };
  // One base in each of three variable groups. For b60 only four slots have names to read back, so
  // the last four fields are written but not compared.
  const Base bases[] = {
      {"i0", {"i0", "i1", "i2", "i3", "i4", "i5", "i6", "i7"}},
      {"f4", {"f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11"}},
      {"b60", {"b60", "b61", "b62", "b63"}},  // the rest lands on empty slots 164 to 167
  };
  for (const Base& b : bases) {
    SCOPED_TRACE(b.first);
    Script(kEvent, std::string("CmdGetLocalTime ") + b.first);
    Run();
    for (size_t k = 0; k < b.names.size(); ++k)
      EXPECT_EQ(Var(b.names[k].c_str()), expect[k]) << b.names[k];
  }
  // Slot i8 directly follows the eight filled from base i0, so a ninth write would show here.
  EXPECT_EQ(Var("i8"), 0);  // nothing past the eighth field
}

TEST_F(ClockCommands, LocalTimePastTheTablesIsDropped) {
  // None of the eight target slots exists for these bases. From -8 they are -8 to -1, ending just
  // below slot 0; from 2147483647 the later slot numbers would no longer fit in 32 bits.
  for (const char* base : {"675", "2147483647", "-2147483648", "-8"}) {
    SCOPED_TRACE(base);
    Script(kEvent, std::string("CmdGetLocalTime ") + base);
    // Both copies are taken after Script and before Run, so that loading the line does not count
    // as a change.
    const std::vector<ObjectRecord> before = e.objects.ObjectTable;
    const auto globals = e.script.GlobalVars;
    Run();
    std::vector<ObjectRecord> want = before;
    // Running any line moves these two fields of the runner, so they are taken from the live
    // record; all other bytes must be the same as before.
    for (auto f : {field::LineCounter, field::cScrCnt}) want[kRunner].Set(f, Obj(kRunner).Get(f));
    for (size_t n = 0; n < before.size(); ++n)
      EXPECT_EQ(e.objects.ObjectTable[n].bytes, want[n].bytes) << "object " << n;
    EXPECT_EQ(e.script.GlobalVars, globals);
  }
}

// Reads the host's real clock, so only ranges can be checked. The host's year must be 2020 or
// later.
TEST(SystemLocalTime, GivesACalendarDateAndTime) {
  const platform::LocalDateTime t = platform::SystemLocalTime();
  EXPECT_GE(t.year, 2020);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_GE(t.day, 1);
  EXPECT_LE(t.day, 31);
  EXPECT_GE(t.hour, 0);
  EXPECT_LE(t.hour, 23);
  EXPECT_GE(t.minute, 0);
  EXPECT_LE(t.minute, 59);
  EXPECT_GE(t.second, 0);
  // 60 is allowed for a leap second.
  EXPECT_LE(t.second, 60);
  EXPECT_GE(t.milliseconds, 0);
  EXPECT_LE(t.milliseconds, 999);
  EXPECT_GE(t.dayOfWeek, 0);
  EXPECT_LE(t.dayOfWeek, 6);
}

struct SineCase {
  const char* line;
  int steps;  // the table the command must use
  // Index into a sine table that is longer than one turn. A cosine is read a quarter turn ahead
  // after the angle is masked: 255 gives 255 + 64 = 319, and -64 gives 192 + 64 = 256, not 0.
  int entry;  // its entry
};

const SineCase kSines[] = {
    {"CmdSin256 f0 0 64", 256, 64},   // a quarter turn: 1.0
    {"CmdSin256 f0 0 320", 256, 64},  // one turn more is the same angle
    {"CmdSin256 f0 0 32", 256, 32},         {"CmdSin256 f0 0 -1", 256, 255},
    {"CmdSin256 f0 0 0", 256, 0},           {"CmdCos256 f0 0 0", 256, 64},  // 1.0
    {"CmdCos256 f0 0 128", 256, 192},                                       // -1.0
    {"CmdCos256 f0 0 255", 256, 319},  // the last entry of the extended table
    {"CmdCos256 f0 0 -64", 256, 256},       {"CmdSin4096 f0 0 1024", 4096, 1024},
    {"CmdSin4096 f0 0 5120", 4096, 1024},   {"CmdSin4096 f0 0 -1", 4096, 4095},
    {"CmdSin4096 f0 0 100", 4096, 100},     {"CmdCos4096 f0 0 0", 4096, 1024},
    {"CmdCos4096 f0 0 2048", 4096, 3072},   {"CmdCos4096 f0 0 4095", 4096, 5119},
    {"CmdSin256 f0 b0 1", 256, 64},          // the angle from a slot (b0 holds 64)
    {"CmdSin256 f0 f1 1", 256, 64},          // truncated (f1 holds 64.9)
    {"CmdSin4096 f0 b1", 4096, 2048 + 512},  // b1 holds -1536
};

class SineCommands : public ScriptFixture {
 protected:
  SineCommands() { BuildAngleTables(e.angles); }
};

TEST_F(SineCommands, UseTheTableTheirOpcodeNamesWhateverTheAngleSteps) {
  // Both settings run the same rows, which shows that the configured steps do not pick the table.
  for (int configured : {256, 4096}) {
    ASSERT_TRUE(SetAngleSteps(e.angles, configured));
    for (const SineCase& c : kSines) {
      SCOPED_TRACE(std::string(c.line) + " with " + std::to_string(configured) + " steps");
      Set("b0", 64);
      Set("f1", 64.9);
      Set("b1", -1536);
      // No sine or cosine reaches 99, so a command that fails to write its result is caught.
      Set("f0", 99);
      Script(kEvent, c.line);
      Run();
      const std::vector<double>& table =
          c.steps == 256 ? e.angles.SineTable256 : e.angles.SineTable4096;
      // The table holds doubles but f0 keeps a float, so the expected value is rounded the same
      // way and can be compared exactly.
      EXPECT_EQ(Var("f0"), double(static_cast<float>(table[size_t(c.entry)])));
      // Checks the table itself against the maths; entries past one turn, such as 319 of 256,
      // still agree because the sine repeats.
      EXPECT_NEAR(Var("f0"), std::sin(2 * std::numbers::pi * c.entry / c.steps), 1e-6);
    }
  }
}

TEST_F(SineCommands, QuarterTurnsAreExact) {
  Script(kEvent,
         "CmdSin256 f0 0 64\nCmdCos256 f1 0 0\nCmdCos256 f2 0 128\nCmdSin4096 f3 0 3072\n"
         "CmdSin256 b0 0 32\nCmdCos4096 f4 0 1024");
  Run();
  EXPECT_EQ(Var("f0"), 1.0);
  EXPECT_EQ(Var("f1"), 1.0);
  EXPECT_EQ(Var("f2"), -1.0);
  EXPECT_EQ(Var("f3"), -1.0);
  // Storing into an integer variable drops the fraction.
  EXPECT_EQ(Var("b0"), 0);  // 0.707 into an integer
  // This reads entry 1024 + 1024 = 2048, the sine of half a turn, which floating point gives as a
  // tiny number and not exactly 0.
  EXPECT_NEAR(Var("f4"), 0.0, 1e-7);
}

}  // namespace
