// Control-block writes and reads: each row runs one line for the sprite and names every
// user variable it must change; all others must keep their value, so a field written at the
// wrong position or a field too many shows.
#include <map>
#include <string>
#include <vector>

#include "script_fixture.h"

namespace {

using Vars = std::map<std::string, double>;

struct BlockCase {
  const char* title;
  Vars start;        // on the running object
  Vars other;        // on object 3
  const char* line;  // one script line
  Vars expect;       // the running object's variables that change
};

// The first argument is the position of a slot, not its value: a field goes to that slot plus the
// field number, so base i3 and field 18 give i21. In block 6 the last argument splits into bits: 5
// (1 + 4) sets b8 and b10 and clears b9, and 8 sets none of them. 16777217 is 2^24 + 1, the first
// positive integer a 32-bit float cannot hold, and comes back as 16777216.
const BlockCase kWrites[] = {
    {"SetVarBlock6 font, size, style bits",
     {},
     {},
     "CmdSetVarBlock6 b0 3 16 5",
     {{"b6", 3}, {"b7", 16}, {"b8", 1}, {"b9", 0}, {"b10", 1}}},
    {"SetVarBlock6 size 0 means 24",
     {{"b7", 9}},
     {},
     "CmdSetVarBlock6 b0 0 0 2",
     {{"b6", 0}, {"b7", 24}, {"b8", 0}, {"b9", 1}, {"b10", 0}}},
    {"SetVarBlock6 takes only the three low bits",
     {{"b8", 1}, {"b9", 1}, {"b10", 1}},
     {},
     "CmdSetVarBlock6 b0 1 12 8",
     {{"b6", 1}, {"b7", 12}, {"b8", 0}, {"b9", 0}, {"b10", 0}}},
    {"SetVarBlock6 with all bits set",
     {},
     {},
     "CmdSetVarBlock6 b0 -1 -12 -1",
     {{"b6", -1}, {"b7", -12}, {"b8", 1}, {"b9", 1}, {"b10", 1}}},
    {"SetVarBlock11 plain integers, not hundredths",
     {},
     {},
     "CmdSetVarBlock11 b0 255 128 -1",
     {{"b11", 255}, {"b12", 128}, {"b13", -1}}},
    {"SetVarBlock11 into float fields stores 255.0",
     {},
     {},
     "CmdSetVarBlock11 f0 255 1 2",  // f11 is the last float: fields 12 and 13 are empty slots
     {{"f11", 255}}},
    {"SetVarBlock11 narrows to a 32-bit float",
     {},
     {},
     "CmdSetVarBlock11 b0 16777217 0 0",
     {{"b11", 16777216}, {"b12", 0}, {"b13", 0}}},
    {"SetVarBlock14",
     {},
     {},
     "CmdSetVarBlock14 b0 32 16 30",
     {{"b14", 32}, {"b15", 16}, {"b16", 30}}},
    {"SetVarTriple4", {}, {}, "CmdSetVarTriple4 b0 2 4 6", {{"b4", 2}, {"b5", 4}, {"b22", 6}}},
    {"SetVarTriple14", {}, {}, "CmdSetVarTriple14 b0 7 8 9", {{"b14", 7}, {"b15", 8}, {"b17", 9}}},
    {"SetVarTriple18", {}, {}, "CmdSetVarTriple18 b0 1 2 3", {{"b18", 1}, {"b29", 2}, {"b60", 3}}},
    {"SetVarTriple18 at another base",
     {},
     {},
     "CmdSetVarTriple18 i3 1 2 3",
     {{"i21", 1}, {"i32", 2}, {"i63", 3}}},
    {"SetVarTriple23",
     {},
     {},
     "CmdSetVarTriple23 b0 10 20 30",
     {{"b23", 10}, {"b24", 20}, {"b25", 30}}},
};

// The targets come first and belong to the running object; then come the source object and the
// base slot. Object 0 or a negative number means the running object. Order matters when target and
// source overlap: b20 holds 4, which goes to b21 first, so the second read finds 4 there instead
// of 9. A base of 670 puts field 26 at slot 696, beyond the tables, and the target keeps its 5.
const BlockCase kReads[] = {
    {"GetOtherVarPair20 from object 3",
     {},
     {{"b20", 7}, {"b21", -2}},
     "CmdGetOtherVarPair20 i0 i1 3 b0",
     {{"i0", 7}, {"i1", -2}}},
    {"GetOtherVarPair20 with object 0 reads the own block",
     {{"b20", 5}, {"b21", 6}},
     {{"b20", 7}, {"b21", -2}},
     "CmdGetOtherVarPair20 i0 i1 0 b0",
     {{"i0", 5}, {"i1", 6}}},
    {"GetOtherVarPair20 with a negative object reads the own block",
     {{"b20", 5}, {"b21", 6}},
     {{"b20", 7}, {"b21", -2}},
     "CmdGetOtherVarPair20 i0 i1 -4 b0",
     {{"i0", 5}, {"i1", 6}}},
    {"GetOtherVarPair20 writes the first before it reads the second",
     {{"b20", 4}, {"b21", 9}},
     {},
     "CmdGetOtherVarPair20 b21 b22 0 b0",
     {{"b21", 4}, {"b22", 4}}},
    {"GetOtherVarPair20 floats into integers truncate",
     {},
     {{"f0", 2.75}, {"f1", -1.5}},
     "CmdGetOtherVarPair20 i0 i1 3 380",  // fields 20 and 21 are f0 and f1
     {{"i0", 2}, {"i1", -1}}},
    {"GetOtherVar26", {}, {{"b26", 11}}, "CmdGetOtherVar26 i0 3 b0", {{"i0", 11}}},
    {"GetOtherVar26 at a global base", {}, {}, "CmdGetOtherVar26 i0 3 g0", {{"i0", 42}}},
    {"GetOtherVarPair27",
     {},
     {{"b27", 30}, {"b28", 40}, {"b26", 99}},
     "CmdGetOtherVarPair27 f2 f3 3 b0",
     {{"f2", 30}, {"f3", 40}}},
    {"a source object outside the table copies nothing",
     {{"i0", 5}},
     {},
     "CmdGetOtherVar26 i0 99 b0",
     {}},
    {"a field past the tables copies nothing", {{"i0", 5}}, {}, "CmdGetOtherVar26 i0 3 670", {}},
    {"a base that overflows copies nothing",
     {{"i0", 5}, {"i1", 6}},
     {},
     "CmdGetOtherVarPair27 i0 i1 3 2147483647",
     {}},
};

class BlockCommands : public ScriptFixture {
 protected:
  // The rows write this number out as 3 in their script lines, so the two must change together.
  static constexpr int kOther = 3;

  // Every user variable of the running object, by name.
  std::map<std::string, double> UserVars() {
    std::map<std::string, double> out;
    // A variable beyond these counts would escape the check, so they have to follow the sizes of
    // the variable tables.
    auto add = [&](const char* prefix, int count) {
      for (int k = 0; k < count; ++k) {
        std::string name = prefix + std::to_string(k);
        out[name] = Var(name.c_str());
      }
    };
    add("b", 64);
    add("i", 64);
    add("l", 32);
    add("f", 12);
    return out;
  }

  void RunCase(const BlockCase& c) {
    // Both objects start from blank records, as one fixture serves all rows in turn and a value
    // left in b20 or b26 could be read as this row's source.
    Obj(kRunner) = ObjectRecord{};
    MakeSprite(kRunner, kEvent);
    Obj(kOther) = ObjectRecord{};
    MakeSprite(kOther, kEvent);
    e.script.GlobalVars.fill(0);
    // Read by the row with base g0, where field 26 is global 26 and not a variable of object 3.
    e.script.GlobalVars[26] = 42;
    for (const auto& [name, v] : c.start) Set(name.c_str(), v);
    for (const auto& [name, v] : c.other) Set(name.c_str(), v, kOther);
    // Taken after the starting values are set, so a variable that was set but is not listed in
    // expect must come through unchanged.
    std::map<std::string, double> want = UserVars();
    for (const auto& [name, v] : c.expect) want[name] = v;
    Script(kEvent, c.line);
    Run();
    EXPECT_EQ(UserVars(), want);
  }
};

TEST_F(BlockCommands, WritesLandOnTheirFields) {
  for (const BlockCase& c : kWrites) {
    SCOPED_TRACE(c.title);
    RunCase(c);
  }
}

TEST_F(BlockCommands, ReadsCopyAnotherObjectsFields) {
  for (const BlockCase& c : kReads) {
    SCOPED_TRACE(c.title);
    RunCase(c);
  }
}

TEST_F(BlockCommands, WritesReachGlobalsThroughTheirSetters) {
  // Base g90 puts block 6 at globals 96 to 100, and its size 0 becomes 24 as it does for an
  // object's variables. Style 7 sets all three bits, of which the first two land on globals 98 and
  // 99.
  Script(kEvent, "CmdSetVarTriple18 g0 1 2 3\nCmdSetVarBlock6 g90 5 0 7");
  Run();
  EXPECT_EQ(e.script.GlobalVars[18], 1);
  EXPECT_EQ(e.script.GlobalVars[29], 2);
  EXPECT_EQ(e.script.GlobalVars[60], 3);
  EXPECT_EQ(e.script.GlobalVars[96], 5);
  EXPECT_EQ(e.script.GlobalVars[97], 24);
  EXPECT_EQ(e.script.GlobalVars[98], 1);
  EXPECT_EQ(e.script.GlobalVars[99], 1);  // field 10 would be slot 600, a read-only input
}

// A base whose block runs past the last slot, or one so far out that base + field leaves
// the integers: those fields are dropped and nothing else in the game changes.
TEST_F(BlockCommands, FieldsPastTheTablesAreDropped) {
  // The bases miss in different ways: 679 + 11 = 690 is just past the tables, 2147483647 + 14 does
  // not fit in 32 bits, -2147483648 + 4 is negative, and 2147483600 + 23 still fits but is far
  // out.
  const char* lines[] = {
      "CmdSetVarBlock6 670 1 2 7",         "CmdSetVarBlock11 679 1 2 3",
      "CmdSetVarBlock14 2147483647 1 2 3", "CmdSetVarTriple4 -2147483648 1 2 3",
      "CmdSetVarTriple18 650 1 2 3",       "CmdSetVarTriple23 2147483600 1 2 3",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Script(kEvent, line);
    // Taken anew for each line and after Script, so the comparison covers the effect of that run
    // alone and the lines can share one fixture.
    const std::vector<ObjectRecord> before = e.objects.ObjectTable;
    const auto globals = e.script.GlobalVars;
    Run();
    std::vector<ObjectRecord> want = before;
    // The run's own bookkeeping.
    for (auto f : {field::LineCounter, field::cScrCnt}) want[kRunner].Set(f, Obj(kRunner).Get(f));
    // Compares the full bytes of each record, so a write into another object or into a field
    // without a variable name shows too.
    for (size_t n = 0; n < before.size(); ++n)
      EXPECT_EQ(e.objects.ObjectTable[n].bytes, want[n].bytes) << "object " << n;
    // The globals live outside the object table and need a check of their own.
    EXPECT_EQ(e.script.GlobalVars, globals);
  }
}

}  // namespace
