// Array commands over a table of 16 objects: arrays at 0, 10, 11, 13 (kept across scenes)
// and 15, the last live object; 12 is a sprite; the scratch record 16 is made an array too,
// to show that it is never reached. Each row runs a few lines and names the only words of
// the table that may change.
#include <map>
#include <string>
#include <vector>

#include "script_fixture.h"

namespace {

// One array element, with its index already resolved to 0..255. A script may count on past that:
// an object holds 256 elements, so element 300 counted from object 10 is written here as object
// 11, k 44 (300 - 256).
struct Element {
  int object, k;
  float value;
};

struct ArrayCase {
  const char* title;
  std::map<std::string, double> start;  // the running object's variables
  std::vector<Element> stored;          // elements written before the run
  const char* script;
  // 1 when the command reached an element, 0 when it was refused. Refused rows leave both lists
  // below empty, since neither an array nor the target of a get may change then.
  int32_t retVal;
  std::vector<Element> changed;        // elements the run writes
  std::map<std::string, double> vars;  // the running object's variables it writes
};

// CmdArraySet takes object, element, a value slot, and a value in hundredths used when the slot is
// 0: 150 stores 1.5, while f0 wins over 999. CmdArraySetVarIndex takes its element from a slot,
// truncated towards zero, so 256.9 gives 256 (object 11, element 0) and -0.5 gives 0. CmdArrayGet
// names the target first, then object, index slot, and a literal index used when that slot is 0:
// b1 at 300 wins over 5.
const ArrayCase kCases[] = {
    {"set in hundredths", {}, {}, "CmdArraySet 10 5 0 150", 1, {{10, 5, 1.5f}}, {}},
    {"set element 300 goes to element 44 of the next object",
     {},
     {},
     "CmdArraySet 10 300 0 -25",
     1,
     {{11, 44, -0.25f}},
     {}},
    {"set refused where the next object is a sprite",
     {},
     {},
     "CmdArraySet 11 300 0 100",
     0,
     {},
     {}},
    {"set refused for element -1", {}, {}, "CmdArraySet 10 -1 0 100", 0, {}, {}},
    {"set refused for a negative first object that would reach an array",
     {},
     {},
     "CmdArraySet -1 300 0 100",
     0,
     {},
     {}},
    {"set refused for an object that is not an array", {}, {}, "CmdArraySet 12 0 0 100", 0, {}, {}},
    {"set reaches the last live object", {}, {}, "CmdArraySet 15 255 0 100", 1, {{15, 255, 1}}, {}},
    {"set refused past the last live object", {}, {}, "CmdArraySet 15 256 0 100", 0, {}, {}},
    {"set refused on the scratch record", {}, {}, "CmdArraySet 16 0 0 100", 0, {}, {}},
    {"set refused far beyond the table", {}, {}, "CmdArraySet 2147483647 0 0 100", 0, {}, {}},
    {"set refused for the largest element", {}, {}, "CmdArraySet 10 2147483647 0 100", 0, {}, {}},
    {"set in an array kept across scenes", {}, {}, "CmdArraySet 13 1 0 200", 1, {{13, 1, 2}}, {}},
    {"set from a slot", {{"f0", 2.25}}, {}, "CmdArraySet 10 0 f0 999", 1, {{10, 0, 2.25f}}, {}},
    {"set takes cRetVal's value before clearing it",
     {{"cRetVal", 7}},
     {},
     "CmdArraySet 10 0 cRetVal",
     1,
     {{10, 0, 7}},
     {}},
    {"set a failure clears cRetVal", {{"cRetVal", 7}}, {}, "CmdArraySet 12 0 0 100", 0, {}, {}},

    {"set by index slot",
     {{"b0", 257}},
     {},
     "CmdArraySetVarIndex 10 b0 0 300",
     1,
     {{11, 1, 3}},
     {}},
    {"set by index slot truncates",
     {{"f0", 256.9}},
     {},
     "CmdArraySetVarIndex 10 f0 0 300",
     1,
     {{11, 0, 3}},
     {}},
    {"set by index slot: -0.5 truncates to element 0",
     {{"f0", -0.5}},
     {},
     "CmdArraySetVarIndex 10 f0 0 300",
     1,
     {{10, 0, 3}},
     {}},
    {"set by index slot refused for -1",
     {{"b0", -1}},
     {},
     "CmdArraySetVarIndex 10 b0 0 300",
     0,
     {},
     {}},

    {"get into an integer truncates",
     {},
     {{11, 44, 1.5f}},
     "CmdArrayGet b0 10 0 300",
     1,
     {},
     {{"b0", 1}}},
    {"get into a float", {}, {{11, 44, 1.5f}}, "CmdArrayGet f0 10 0 300", 1, {}, {{"f0", 1.5}}},
    {"get hands the stored float on unchanged",
     {},
     {{10, 3, 0.1f}},
     "CmdArrayGet f0 10 0 3",
     1,
     {},
     {{"f0", double(0.1f)}}},
    {"get by index slot",
     {{"b1", 300}},
     {{11, 44, -4}},
     "CmdArrayGet f0 10 b1 5",
     1,
     {},
     {{"f0", -4}}},
    {"get with element -1 leaves the target", {{"b0", 9}}, {}, "CmdArrayGet b0 10 0 -1", 0, {}, {}},
    {"get refused on a sprite", {{"b0", 9}}, {}, "CmdArrayGet b0 12 0 0", 0, {}, {}},
    {"get refused for a negative first object",
     {{"b0", 9}},
     {},
     "CmdArrayGet b0 -1 0 256",
     0,
     {},
     {}},

    {"stored 1.5 read back into an integer is 1",
     {},
     {},
     "CmdArraySet 10 7 0 150\nCmdArrayGet b0 10 0 7",
     1,
     {{10, 7, 1.5f}},
     {{"b0", 1}}},
};

class ArrayCommands : public ScriptFixture {
 protected:
  static constexpr int kTable = 16;

  void Build(const ArrayCase& c) {
    // Replacing the whole table clears what the previous row left, as one fixture serves all rows.
    // The extra record at index 16 is the scratch record, where element 256 of object 15 would
    // land.
    e.objects.ObjectTable.assign(kTable + 1, {});
    MakeSprite(kRunner, kEvent);
    Script(kEvent, c.script);
    for (int n : {0, 10, 11, 13, 15, kTable}) Obj(n).SetKind(kKindFloatArray);
    Obj(13).SetState(kStateKeptArray);
    MakeSprite(12, kEvent);
    for (const auto& [name, v] : c.start) Set(name.c_str(), v);
    for (const Element& el : c.stored) Obj(el.object).SetArrayElement(el.k, el.value);
  }
};

TEST_F(ArrayCommands, ReachOnlyArrayElementsInsideTheTable) {
  for (const ArrayCase& c : kCases) {
    SCOPED_TRACE(c.title);
    Build(c);
    // The words that may change: the run's bookkeeping, cRetVal, the named variables and
    // the named elements, each with the value it must end with.
    std::vector<ObjectRecord> want = e.objects.ObjectTable;
    // The copy in want is taken after Build and before this run, so it already holds the row's
    // starting values; the lines below add only what the run may change.
    Run();
    // These two are copied from the result, so their values are not checked here.
    for (auto f : {field::LineCounter, field::cScrCnt}) want[kRunner].Set(f, Obj(kRunner).Get(f));
    want[kRunner].Set(field::cRetVal, c.retVal);
    for (const auto& [name, v] : c.vars) SetVarOn(e, &want[kRunner], Slot(name.c_str()), v);
    // Stored through the array setter, so that the expected record holds the same raw words as a
    // real write.
    for (const Element& el : c.changed) want[size_t(el.object)].SetArrayElement(el.k, el.value);
    // Covers the scratch record as well, and compares words rather than named fields, so a write
    // to an unexpected place is reported with its object and offset.
    for (size_t n = 0; n < want.size(); ++n)
      for (uint32_t off = 0; off < ObjectRecord::kSize; off += 4)
        EXPECT_EQ(e.objects.ObjectTable[n].WordAt(off), want[n].WordAt(off))
            << "object " << n << " at 0x" << std::hex << off;
  }
}

}  // namespace
