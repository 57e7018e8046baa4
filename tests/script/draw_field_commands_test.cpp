// The commands that set record fields the draw types read: the current source rectangle of
// a sprite (the working clip rectangle of an emitter) and one character of an object's label.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "object_fixture.h"

namespace {

// Runs two script commands straight from the command table and checks the object records byte for
// byte. A test fills the target's fields and the running object's float slots, copies the whole
// table with Snapshot, runs the command and compares the table with that copy, allowing for the
// bytes the command is meant to write. The copy has to come after the setup, or the setup itself
// would count as a change.
constexpr int kSetDrawRect = 197, kSetLabelChar = 237;
constexpr int kMe = 1;     // the running object
constexpr int kOther = 3;  // a second object of the table

// Returned by value, so the copy keeps the old bytes while commands write to the live table.
std::vector<ObjectRecord> Snapshot(Engine& e) { return e.objects.ObjectTable; }

class DrawFieldTest : public ScriptFixture {
 protected:
  // Counts up from the number of f0, so f0 to f4 must be numbered in a row. As a slot argument, 0
  // means that no slot is named.
  static int32_t F(int k) { return FindVariable("f0") + k; }
  void Command(int op, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    e.script.CommandTable[size_t(op)](e, kRunner, a1, a2, a3, a4);
  }
};

using Quad = std::array<int32_t, 4>;

// One corner flag covers two values: a2 names f0, and the command takes y from the next slot, f1.
// Width and height are added to the corner, so slots {5, 6, 10, 20} give right 5 + 10 = 15 and
// bottom 6 + 20 = 26.
struct RectCase {
  const char* title;
  int32_t kind;                 // of the target
  int32_t target;               // argument a1: 0 the running object, else kOther
  bool corner, width, height;   // whether a2, a3 and a4 name slots (f0/f1, f2, f3)
  std::array<double, 4> slots;  // f0 to f3 of the running object
  Quad expected;                // left, top, right, bottom as set
};

class SetDrawRect : public DrawFieldTest, public ::testing::WithParamInterface<RectCase> {};

// The target's default rectangle is (2, 3)-(12, 9); the other object's own f0 to f3 hold
// values that must not be read.
TEST_P(SetDrawRect, SetsTheRectangleTheTargetsKindDrawsWith) {
  const RectCase& c = GetParam();
  const int n = c.target == 0 ? kRunner : kOther;
  ObjectRecord& t = Obj(n);
  // Set before the snapshot, so the new kind is not taken for a write of the command.
  t.SetKind(c.kind);
  const bool emitter = c.kind == kKindEmitter || c.kind == kKindPausedEmitter;
  // Both emitter kinds keep the result in clip fields of their own; the other kinds tested use the
  // dDraw fields.
  const std::array<RecordField<int32_t>, 4> set =
      emitter ? std::array{field::emClipRectLeft, field::emClipRectTop, field::emClipRectRight,
                           field::emClipRectBottom}
              : std::array{field::dDrawX1, field::dDrawY1, field::dDrawX2, field::dDrawY2};
  // Where the command finds a value whose slot argument is 0. For a sprite or event object the
  // default top is held in cAnimY.
  const std::array<RecordField<int32_t>, 4> def =
      emitter
          ? std::array{field::emClipLeft, field::emClipTop, field::emClipRight, field::emClipBottom}
          : std::array{field::SrcX1, field::cAnimY, field::SrcX2, field::SrcY2};
  const Quad defaults{2, 3, 12, 9};
  for (int k = 0; k < 4; ++k) t.Set(def[k], defaults[k]);
  for (int k = 0; k < 4; ++k) SetVar(e, kRunner, F(k), c.slots[k]);
  // If the command read the target's own floats, 777 would turn up as the corner.
  if (n != kRunner)
    for (int k = 0; k < 4; ++k) SetVar(e, n, F(k), 777);
  const std::vector<ObjectRecord> before = Snapshot(e);

  Command(kSetDrawRect, c.target, c.corner ? F(0) : 0, c.width ? F(2) : 0, c.height ? F(3) : 0);

  Quad got;
  for (int k = 0; k < 4; ++k) got[k] = t.Get(set[k]);
  EXPECT_EQ(got, c.expected);
  // Nothing else of the table changed.
  for (int k = 0; k < 4; ++k) t.Set(set[k], before[size_t(n)].Get(set[k]));
  for (size_t k = 0; k < before.size(); ++k)
    EXPECT_EQ(e.objects.ObjectTable[k].bytes, before[k].bytes) << "object " << k;
}

constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;

// Values are truncated before they are added: 5.9 and 3.99 give 5 + 3 = 8, where adding first
// would give 9. A missing width or height keeps the default size, not the default edge: corner (5,
// 6) with size 10 x 6 ends at (15, 12). The sum must not wrap: 2e9 + 2e9 is past INT32_MAX and
// stops there.
INSTANTIATE_TEST_SUITE_P(
    DrawFieldCommands, SetDrawRect,
    ::testing::Values(
        RectCase{"a sprite takes corner width and height from the slots",
                 kKindSprite,
                 0,
                 true,
                 true,
                 true,
                 {5, 6, 10, 20},
                 {5, 6, 15, 26}},
        RectCase{"a sprite with every slot argument 0 takes its default rectangle",
                 kKindSprite,
                 0,
                 false,
                 false,
                 false,
                 {5, 6, 10, 20},
                 {2, 3, 12, 9}},
        RectCase{"a sprite with a corner only keeps the default size",
                 kKindSprite,
                 0,
                 true,
                 false,
                 false,
                 {5, 6, 10, 20},
                 {5, 6, 15, 12}},
        RectCase{"a sprite with a width only keeps the default corner",
                 kKindSprite,
                 0,
                 false,
                 true,
                 false,
                 {5, 6, 7, 20},
                 {2, 3, 9, 9}},
        RectCase{"slot values are truncated",
                 kKindSprite,
                 0,
                 true,
                 true,
                 true,
                 {5.9, -2.5, 3.99, -1.5},
                 {5, -2, 8, -3}},
        RectCase{"another object takes the running object's slots",
                 kKindSprite,
                 kOther,
                 true,
                 true,
                 true,
                 {5, 6, 10, 20},
                 {5, 6, 15, 26}},
        RectCase{"an event object is set like a sprite",
                 kKindEvent,
                 kOther,
                 true,
                 true,
                 true,
                 {5, 6, 10, 20},
                 {5, 6, 15, 26}},
        RectCase{"corners past the 32-bit range stop at its ends",
                 kKindSprite,
                 0,
                 true,
                 true,
                 true,
                 {2e9, -2e9, 2e9, -2e9},
                 {2000000000, -2000000000, kMax, kMin}},
        RectCase{"an emitter with every slot argument 0 copies its set clip rectangle",
                 kKindEmitter,
                 kOther,
                 false,
                 false,
                 false,
                 {5, 6, 10, 20},
                 {2, 3, 12, 9}},
        RectCase{"the running emitter with every slot argument 0 copies its clip rectangle",
                 kKindEmitter,
                 0,
                 false,
                 false,
                 false,
                 {5, 6, 10, 20},
                 {2, 3, 12, 9}},
        RectCase{"an emitter takes corner width and height from the slots",
                 kKindEmitter,
                 kOther,
                 true,
                 true,
                 true,
                 {5, 6, 10, 20},
                 {5, 6, 15, 26}},
        RectCase{"a paused emitter with a height only",
                 kKindPausedEmitter,
                 kOther,
                 false,
                 false,
                 true,
                 {5, 6, 10, 4},
                 {2, 3, 12, 7}}),
    [](const auto& info) { return RowName(info.param.title); });

// Target 0 is not in the list because it means the running object. The values just outside the
// table, -1 and kObjects + 1, are tried along with the ends of the int32_t range.
TEST_F(DrawFieldTest, SetDrawRectOfAnObjectOutsideTheTableChangesNothing) {
  SetVar(e, kRunner, F(0), 5);
  const std::vector<ObjectRecord> before = Snapshot(e);
  for (int32_t target : {-1, kObjects + 1, 1000, kMin, kMax}) {
    Command(kSetDrawRect, target, F(0), F(0), F(0));
    for (size_t k = 0; k < before.size(); ++k)
      EXPECT_EQ(e.objects.ObjectTable[k].bytes, before[k].bytes)
          << "object " << k << " after target " << target;
  }
}

// `changed` is kept apart from `target` because target 0 stands for the running object, while
// changed 0 means no object. The low byte of the value is stored: 321.7 is truncated to 321 = 256
// + 65, and -191 + 256 = 65, so both write 'A'.
struct LabelCase {
  const char* title;
  int32_t index;      // a1
  bool fromSlot;      // a2 names f4
  double slot;        // f4 of the running object
  int32_t literal;    // a3
  int32_t target;     // a4
  int changed;        // the object whose label changes, 0 none
  const char* label;  // its twelve label bytes afterwards
};

class SetLabelChar : public DrawFieldTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(SetLabelChar, WritesOneLabelByteAndNothingElse) {
  const LabelCase& c = GetParam();
  // Eleven letters and the terminator fill the twelve bytes, so index 11 is the terminator itself.
  for (int n = 0; n <= kObjects; ++n) Obj(n).SetLabel("abcdefghijk");
  SetVar(e, kRunner, F(4), c.slot);
  std::vector<ObjectRecord> expected = Snapshot(e);
  // The copy takes kLabelSize bytes, so `label` must supply that many. Rows with `changed` 0
  // supply no such label and have to skip it, or memcpy would read past the end of the string.
  if (c.changed)
    std::memcpy(expected[size_t(c.changed)].bytes.data() + field::kLabel, c.label,
                field::kLabelSize);

  Command(kSetLabelChar, c.index, c.fromSlot ? F(4) : 0, c.literal, c.target);

  for (size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(e.objects.ObjectTable[k].bytes, expected[k].bytes) << "object " << k;
}

// Index 11 is the last one accepted; 12 is one past the label, so a write there would land outside
// it.
INSTANTIATE_TEST_SUITE_P(
    DrawFieldCommands, SetLabelChar,
    ::testing::Values(
        LabelCase{"the first byte from the literal", 0, false, 0, 65, 0, kMe, "Abcdefghijk\0"},
        LabelCase{"the last byte from a slot, with no terminator after it", 11, true, 321.7, 0, 0,
                  kMe, "abcdefghijkA"},
        LabelCase{"the literal's low byte", 5, false, 0, 0x141, 0, kMe, "abcdeAghijk\0"},
        LabelCase{"a negative value's low byte", 2, true, -191, 0, 0, kMe, "abAdefghijk\0"},
        LabelCase{"another object's label", 1, false, 0, 66, kOther, kOther, "aBcdefghijk\0"},
        LabelCase{"index 12 changes nothing", 12, false, 0, 65, 0, 0, ""},
        LabelCase{"index -1 changes nothing", -1, false, 0, 65, 0, 0, ""},
        LabelCase{"an object past the table changes nothing", 0, false, 0, 65, 1000, 0, ""},
        LabelCase{"a negative object changes nothing", 0, false, 0, 65, -2, 0, ""}),
    [](const auto& info) { return RowName(info.param.title); });

}  // namespace
