// The input tests, branches, key scans and joystick button assignment, run as script lines
// for the sprite with the inputs held.
#include "script/input_test_commands.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "harness/case_names.h"
#include "input_fixture.h"
#include "media/input/mo_system.h"

namespace {

// Lines used by the branch rows: line 3 (the true target) marks b8, line 5 (the false
// target) marks b7, and falling through marks b9.
#define BRANCH_TAIL                    \
  "CmdSetVar b9 0 100\nCmdEndScript\n" \
  "CmdSetVar b8 0 100\nCmdEndScript\n" \
  "CmdSetVar b7 0 100\n"

enum class Went { Through, True, False };

class InputTests : public InputFixture {
 protected:
  // The outcome of a branch script.
  Went Outcome() {
    if (Var("b8") != 0) return Went::True;
    if (Var("b7") != 0) return Went::False;
    return Went::Through;
  }
  // One frame of the input-changed test: its `cRetVal`.
  double ChangedThisFrame(const std::string& keys) {
    // The script must be loaded before the first call. The keys replace those of the call before,
    // so an empty string releases everything, while the input mask kept in `e.script` carries over
    // from frame to frame.
    HoldKeys(keys);
    Run();
    return Var("cRetVal");
  }
};

// The mask of each source, and that nothing cancels.
struct MaskCase {
  // U, R, D and L give the bits 1, 2, 4 and 8, and S, Z, X and C give 16, 32, 64 and 128. In
  // `replay` the buttons are digits: "1" gives 16 and "4" gives 128.
  const char* keys;
  const char* replay;
  int32_t j1x, j1y;
  int j1Button;  // logical button 1-4 held on joystick 1, 0 none
  int mask;
};

class InputMask : public InputTests, public testing::WithParamInterface<MaskCase> {};

// The sources a case holds, as "keys_UZ_replay_2_button2"; "nothing" when none is held.
std::string MaskName(const testing::TestParamInfo<MaskCase>& info) {
  // GoogleTest needs a unique, non-empty name for each case, so only the sources in use add a part
  // and the case without any gets a word of its own.
  const MaskCase& c = info.param;
  std::string n;
  auto add = [&](const std::string& part) { n += (n.empty() ? "" : "_") + part; };
  if (*c.keys) add("keys_" + CaseName(c.keys));
  if (*c.replay) add("replay_" + CaseName(c.replay));
  if (c.j1x || c.j1y) add("stick_" + CaseName(c.j1x) + "_" + CaseName(c.j1y));
  if (c.j1Button) add("button" + std::to_string(c.j1Button));
  return n.empty() ? "nothing" : n;
}

// The 7 in `cRetVal` shows that the command writes its answer even when that is 0. The mask before
// the run is 0, so the first run reports a change exactly when some source is held.
TEST_P(InputMask, BuiltFromEverySourceWithoutCancelling) {
  const MaskCase& c = GetParam();
  HoldKeys(c.keys);
  Replay(c.replay);
  Stick(1, c.j1x, c.j1y);
  if (c.j1Button) Joy(1).Buttons[size_t(c.j1Button - 1)] = 1;
  Stick(2, -1000, -1000);  // joystick 2 is no source
  Joy(2).Buttons.fill(1);
  Set("cRetVal", 7);
  Script(kEvent, "CmdIfInputChanged");
  Run();
  EXPECT_EQ(e.script.LastInputMask, c.mask);
  EXPECT_EQ(Var("cRetVal"), c.mask != 0 ? 1 : 0);
}

// Opposite directions both stay set: U and D give 1 | 4 = 5. In the last row Z, replay digit 2 and
// logical button 2 all mean bit 32; the sources are joined by OR, so the mask is 1 | 32 = 33 and
// the bit is not added three times.
INSTANTIATE_TEST_SUITE_P(
    Sources, InputMask,
    testing::Values(MaskCase{"", "", 0, 0, 0, 0}, MaskCase{"UD", "", 0, 0, 0, 1 | 4},
                    MaskCase{"LR", "", 0, 0, 0, 2 | 8}, MaskCase{"", "UD", 0, 0, 0, 1 | 4},
                    MaskCase{"", "", -5, 5, 0, 8 | 4}, MaskCase{"", "", 5, -5, 0, 2 | 1},
                    MaskCase{"S", "", 0, 0, 0, 16}, MaskCase{"Z", "", 0, 0, 0, 32},
                    MaskCase{"X", "", 0, 0, 0, 64}, MaskCase{"C", "", 0, 0, 0, 128},
                    MaskCase{"", "1", 0, 0, 0, 16}, MaskCase{"", "4", 0, 0, 0, 128},
                    MaskCase{"", "", 0, 0, 2, 32}, MaskCase{"", "", 0, 0, 3, 64},
                    MaskCase{"UZ", "2", 0, 0, 2, 1 | 32}),
    MaskName);

// The mask runs 0, 32, 32, 32, 0, 0, 33, 1, and a frame answers 1 when it differs from the frame
// before. The last step counts too: letting go of Z while U stays down is a change from 33 to 1.
TEST_F(InputTests, InputChangedReportsPressAndReleaseOnce) {
  Script(kEvent, "CmdIfInputChanged");
  EXPECT_EQ(ChangedThisFrame("Z"), 1);
  EXPECT_EQ(ChangedThisFrame("Z"), 0);
  EXPECT_EQ(ChangedThisFrame("Z"), 0);
  EXPECT_EQ(ChangedThisFrame(""), 1);
  EXPECT_EQ(ChangedThisFrame(""), 0);
  EXPECT_EQ(ChangedThisFrame("ZU"), 1);
  EXPECT_EQ(ChangedThisFrame("U"), 1);
}

// Only a frame with input stores its mask. The released frame answers 0 but leaves the 64 of X in
// place, unlike the input-changed test, which also stores an empty mask.
TEST_F(InputTests, AnyInputKeepsTheMaskWithoutInput) {
  Script(kEvent, "CmdIfAnyInput");
  EXPECT_EQ(ChangedThisFrame("X"), 1);
  EXPECT_EQ(e.script.LastInputMask, 64);
  EXPECT_EQ(ChangedThisFrame("X"), 1);  // held is still any input
  EXPECT_EQ(ChangedThisFrame(""), 0);
  EXPECT_EQ(e.script.LastInputMask, 64);
}

// The two share the mask: what the any-input test stored is no change for the other.
TEST_F(InputTests, AnyInputAndInputChangedShareTheMask) {
  // Loading another script leaves the stored mask alone. C stores 128 here, so the second script
  // sees 128 again and answers 0; the release then differs from 128 and answers 1.
  Script(kEvent, "CmdIfAnyInput");
  ChangedThisFrame("C");
  Script(kEvent, "CmdIfInputChanged");
  EXPECT_EQ(ChangedThisFrame("C"), 0);
  EXPECT_EQ(ChangedThisFrame(""), 1);
}

// Up is 1, right 2, down 4 and left 8, and only the sign of an axis counts: x -9 and y 9 give 8 |
// 4 = 12. Joystick numbers start at 1; for 0, -1 and 7 the slot keeps its 99.
TEST_F(InputTests, JoyDirectionBits) {
  struct Row {
    int joystick;
    int32_t x, y;
    double slot;  // b0 after the command, 99 untouched
  } rows[] = {{1, 0, 0, 0},  {1, 0, -1, 1},  {1, 1, 0, 2},  {3, 0, 1, 4},  {3, -1, 0, 8},
              {6, 1, -1, 3}, {2, -9, 9, 12}, {7, 1, 1, 99}, {0, 1, 1, 99}, {-1, 1, 1, 99}};
  for (const Row& r : rows) {
    // All records get the same position, so a 99 left in the slot comes from the refused number
    // and not from a stick at rest.
    for (int n = 0; n < moSystem::kJoystickRecords; ++n) Stick(n, r.x, r.y);
    Set("b0", 99);
    Script(kEvent, "CmdGetJoyDirection b0 " + std::to_string(r.joystick));
    Run();
    EXPECT_EQ(Var("b0"), r.slot) << "joystick " << r.joystick << " at " << r.x << "," << r.y;
  }
}

// `retVal` and `went` are checked apart, because a test can be true and still fall through when
// its target is 0.
struct JoyBranchCase {
  const char* title;
  const char* line;
  int32_t x, y;  // of joystick 2
  int button;    // logical button 1-12 down on joystick 2, 0 none
  double retVal;
  Went went;
};

// GoogleTest prints a failing parameter through this operator, so the message shows the title
// instead of the bytes of the struct.
std::ostream& operator<<(std::ostream& os, const JoyBranchCase& c) { return os << c.title; }

// The arguments are joystick, direction or button, true target and false target. Target 0 means no
// jump, but `cRetVal` still gets the answer. A joystick or button out of range sets `cRetVal` to 0
// and falls through even though a false target is given. Direction takes a single bit: 3 is false
// although up-right has the bits 1 | 2.
const JoyBranchCase kJoyBranchCases[] = {
    {"direction right", "CmdGotoIfJoyDirection 2 2 3 5", 1, 0, 0, 1, Went::True},
    {"direction left while right", "CmdGotoIfJoyDirection 2 8 3 5", 1, 0, 0, 0, Went::False},
    {"direction up", "CmdGotoIfJoyDirection 2 1 3 5", 0, -1, 0, 1, Went::True},
    {"direction down", "CmdGotoIfJoyDirection 2 4 3 5", 0, 1, 0, 1, Went::True},
    {"direction test 3 is false even up-right", "CmdGotoIfJoyDirection 2 3 3 5", 1, -1, 0, 0,
     Went::False},
    {"direction false without target falls through", "CmdGotoIfJoyDirection 2 3 3 0", 1, -1, 0, 0,
     Went::Through},
    {"direction true without target falls through", "CmdGotoIfJoyDirection 2 2 0 5", 1, 0, 0, 1,
     Went::Through},
    {"direction of joystick 7 does nothing", "CmdGotoIfJoyDirection 7 2 3 5", 1, 0, 0, 0,
     Went::Through},
    {"button down", "CmdGotoIfJoyButton 2 5 3 5", 0, 0, 5, 1, Went::True},
    {"button up", "CmdGotoIfJoyButton 2 6 3 5", 0, 0, 5, 0, Went::False},
    {"button 12", "CmdGotoIfJoyButton 2 12 3 5", 0, 0, 12, 1, Went::True},
    {"button up without target", "CmdGotoIfJoyButton 2 6 3 0", 0, 0, 5, 0, Went::Through},
    {"button 13 does nothing", "CmdGotoIfJoyButton 2 13 3 5", 0, 0, 12, 0, Went::Through},
    {"button 0 does nothing", "CmdGotoIfJoyButton 2 0 3 5", 0, 0, 1, 0, Went::Through},
    {"button of joystick 0 does nothing", "CmdGotoIfJoyButton 0 5 3 5", 0, 0, 5, 0, Went::Through},
};

class JoyBranches : public InputTests, public testing::WithParamInterface<JoyBranchCase> {};

TEST_P(JoyBranches, BranchOnTheJoystick) {
  const JoyBranchCase& c = GetParam();
  // Every record starts centred with all buttons up, so the joystick under test holds just what
  // the case gives it.
  for (int n = 0; n < moSystem::kJoystickRecords; ++n) {
    Stick(n, 0, 0);
    Joy(n).Buttons.fill(0);
  }
  Stick(2, c.x, c.y);
  if (c.button) Joy(2).Buttons[size_t(c.button - 1)] = 1;
  Joy(1).Buttons.fill(1);  // another joystick's buttons never count
  Set("cRetVal", 7);
  Script(kEvent, std::string(c.line) + "\n" BRANCH_TAIL);
  Run();
  EXPECT_EQ(Var("cRetVal"), c.retVal);
  EXPECT_EQ(Outcome(), c.went);
}

INSTANTIATE_TEST_SUITE_P(Rows, JoyBranches, testing::ValuesIn(kJoyBranchCases), ByTitle());

// The key scan over the virtual keys the window reports.
struct ScanCase {
  // `key` is the highest key found, expected in b0, and `count` is the number of keys down within
  // the range, expected in `cRetVal`.
  const char* title;
  std::vector<int> down;
  const char* line;
  double key, count;
};

std::ostream& operator<<(std::ostream& os, const ScanCase& c) { return os << c.title; }

// Windows virtual-key codes. The right Alt key, 0xA5, is 165 and so the last code the scan
// reaches; 0xA6 is the first one beyond it.
constexpr int kVkShift = 0x10, kVkLShift = 0xA0, kVkRMenu = 0xA5;

// The numbers after the slot are the first and last key; without them the scan covers 1 to 165. A
// bad bound is replaced, not refused: 200 to 90 scans 1 to 90 and finds key 1 and Z, and 66 to 65
// scans 66 to 165, which leaves out A (65) and finds Z and 165.
const ScanCase kScanCases[] = {
    {"A and C in A to Z: the highest", {'A', 'C'}, "CmdGetPressedKey b0 65 90", 'C', 2},
    {"left Shift is Shift and left Shift",
     {kVkShift, kVkLShift},
     "CmdGetPressedKey b0",
     kVkLShift,
     2},
    {"the last key of the whole range", {kVkRMenu}, "CmdGetPressedKey b0", kVkRMenu, 1},
    {"keys above 165 are not scanned", {0xA6, 0xFE}, "CmdGetPressedKey b0", 0, 0},
    {"a first key beyond 165 scans from 1", {1, 'Z'}, "CmdGetPressedKey b0 200 90", 'Z', 2},
    {"a last key below the first scans to 165",
     {'A', 'Z', kVkRMenu},
     "CmdGetPressedKey b0 66 65",
     kVkRMenu,
     2},
    {"a last key beyond 165 scans to 165", {kVkRMenu}, "CmdGetPressedKey b0 65 300", kVkRMenu, 1},
    {"keys outside the range", {'A', 'Z'}, "CmdGetPressedKey b0 66 89", 0, 0},
    {"nothing down", {}, "CmdGetPressedKey b0", 0, 0},
};

class KeyScan : public InputTests, public testing::WithParamInterface<ScanCase> {};

TEST_P(KeyScan, FindsTheHighestKeyAndCounts) {
  const ScanCase& c = GetParam();
  for (int vk : c.down) PressVirtualKey(vk);
  // Both results start at 99, so the rows that find nothing prove that the command writes zeros.
  Set("b0", 99);
  Set("cRetVal", 99);
  Script(kEvent, c.line);
  Run();
  EXPECT_EQ(Var("b0"), c.key);
  EXPECT_EQ(Var("cRetVal"), c.count);
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyScan, testing::ValuesIn(kScanCases), ByTitle());

// The window still holds A down here. With `AppActive` at 0 the scan finds no key, and it writes
// that result to both places instead of leaving the old values.
TEST_F(InputTests, KeyScanReadsEveryKeyUpWhileInactive) {
  PressVirtualKey('A');
  e.shell.AppActive = 0;
  Set("b0", 99);
  Script(kEvent, "CmdGetPressedKey b0");
  Run();
  EXPECT_EQ(Var("b0"), 0);
  EXPECT_EQ(Var("cRetVal"), 0);
}

// With a previous-key slot a key is reported on the frame it changes only.
TEST_F(InputTests, KeyScanWithPreviousKeyReportsChanges) {
  struct Frame {
    std::vector<int> down;
    double key, count, previous;
  } frames[] = {
      {{'A', 'C'}, 'C', 2, 'C'},  // new: reported and remembered
      {{'A', 'C'}, 0, 0, 'C'},    // the same: nothing
      {{'A'}, 'A', 1, 'A'},       // changed
      {{}, 0, 0, 0},              // released: the change to none remembered
      {{}, 0, 0, 0},
  };
  // The script is loaded once and b1 is not reset between frames, since it is the memory the next
  // frame is compared with. The comparison is on the highest key: letting go of C turns 67 into
  // 65, so A is reported although it was down all along.
  Script(kEvent, "CmdGetPressedKey b0 65 90 b1");
  int frame = 0;
  for (const Frame& f : frames) {
    // Pressed keys pile up in the window, so the last frame's keys must go first or no release
    // would ever be seen.
    platform_.nullWindow().keysDown.clear();
    for (int vk : f.down) PressVirtualKey(vk);
    Run();
    EXPECT_EQ(Var("b0"), f.key) << "frame " << frame;
    EXPECT_EQ(Var("cRetVal"), f.count) << "frame " << frame;
    EXPECT_EQ(Var("b1"), f.previous) << "frame " << frame;
    ++frame;
  }
}

TEST_F(InputTests, KeyBranch) {
  struct Row {
    int32_t key;
    bool active;
    double retVal;
    Went went;
  } rows[] = {
      {'Z', true, 1, Went::True},        {'A', true, 0, Went::False}, {'Z', false, 0, Went::False},
      {300, true, 0, Went::False},       {-1, true, 0, Went::False},  {0, true, 0, Went::False},
      {256 + 'Z', true, 0, Went::False},
  };
  // Z stays down for all rows, so the row that is inactive fails through `AppActive` alone. The
  // row 256 + 'Z' is 346, which would pass for Z if the number were cut to a byte.
  PressVirtualKey('Z');
  // The window's table would answer for any number: only 1-254 are keys.
  for (int vk : {0, -1, 300, 256 + 'Z'}) PressVirtualKey(vk);
  for (const Row& r : rows) {
    e.shell.AppActive = r.active;
    // The marks of the row before would otherwise decide `Outcome`, since b8 is looked at first.
    for (const char* m : {"b7", "b8", "b9"}) Set(m, 0);
    Set("cRetVal", 7);
    Script(kEvent, "CmdGotoIfKey " + std::to_string(r.key) + " 3 5\n" BRANCH_TAIL);
    Run();
    EXPECT_EQ(Var("cRetVal"), r.retVal) << r.key << (r.active ? "" : " inactive");
    EXPECT_EQ(Outcome(), r.went) << r.key << (r.active ? "" : " inactive");
  }
}

TEST_F(InputTests, KeyBranchWithoutTargetsFallsThrough) {
  PressVirtualKey('Z');
  Script(kEvent, "CmdGotoIfKey 90 0 0\n" BRANCH_TAIL);
  Run();
  EXPECT_EQ(Var("cRetVal"), 1);
  EXPECT_EQ(Outcome(), Went::Through);
}

// Button assignment on joystick 2, whose logical buttons all start down.
struct MapCase {
  // Bit n - 1 of a raw button's mask stands for logical button n, so logical 5 is 1u << 4. One raw
  // button can drive several logical ones, or none with mask 0.
  const char* title;
  const char* line;
  std::vector<int> rawDown;  // raw buttons 1-12 held
  int raw;                   // the raw button whose mask changes, 0 none
  uint32_t mask;
  std::vector<int> released;  // logical buttons 1-12 let go
  double retVal;              // 7 untouched
};

std::ostream& operator<<(std::ostream& os, const MapCase& c) { return os << c.title; }

// The first command takes raw then logical, the second logical then raw. A slot named last wins
// over the 999 before it, and b0 holds 6. Logical 0 is refused by the first command but clears the
// mask in the second. Learning picks the lowest raw button held and returns its number, or 0 when
// none is; adding to raw 3 keeps its own bit, giving 4 | 16 = 20, and releases nothing.
const MapCase kMapCases[] = {
    {"map raw 3 to logical 5", "CmdMapJoyButton 2 3 5", {}, 3, 1u << 4, {3}, 7},
    {"map from a slot", "CmdMapJoyButton 2 3 999 b0", {}, 3, 1u << 5, {3}, 7},
    {"map raw 12 to logical 12", "CmdMapJoyButton 2 12 12", {}, 12, 1u << 11, {12}, 7},
    {"map raw 13 does nothing", "CmdMapJoyButton 2 13 5", {}, 0, 0, {}, 7},
    {"map to logical 0 does nothing", "CmdMapJoyButton 2 3 0", {}, 0, 0, {}, 7},
    {"map to logical 13 does nothing", "CmdMapJoyButton 2 3 13", {}, 0, 0, {}, 7},
    {"map on joystick 7 does nothing", "CmdMapJoyButton 7 3 5", {}, 0, 0, {}, 7},

    {"set logical 5 on raw 4", "CmdSetJoyButtonMap 2 5 4", {}, 4, 1u << 4, {4}, 7},
    {"set logical 0: raw 4 drives nothing", "CmdSetJoyButtonMap 2 0 4", {}, 4, 0, {4}, 7},
    {"set raw from a slot", "CmdSetJoyButtonMap 2 2 999 b0", {}, 6, 1u << 1, {6}, 7},
    {"set logical 13 does nothing", "CmdSetJoyButtonMap 2 13 4", {}, 0, 0, {}, 7},
    {"set raw 0 does nothing", "CmdSetJoyButtonMap 2 5 0", {}, 0, 0, {}, 7},
    {"set on joystick 0 does nothing", "CmdSetJoyButtonMap 0 5 4", {}, 0, 0, {}, 7},

    {"learn adds a bit to the held button",
     "CmdLearnJoyButton 2 5 0 1",
     {3},
     3,
     1u << 2 | 1u << 4,
     {},
     3},
    {"learn alone replaces the mask", "CmdLearnJoyButton 2 5 0 0", {3}, 3, 1u << 4, {3}, 3},
    {"learn takes the lowest held button", "CmdLearnJoyButton 2 5", {9, 5}, 5, 1u << 4, {5}, 5},
    {"learn from a slot", "CmdLearnJoyButton 2 999 b0", {1}, 1, 1u << 5, {1}, 1},
    {"learn with nothing held", "CmdLearnJoyButton 2 5", {}, 0, 0, {}, 0},
    {"learn logical 13 does nothing", "CmdLearnJoyButton 2 13", {3}, 0, 0, {}, 7},
    {"learn on joystick 7 does nothing", "CmdLearnJoyButton 7 5", {3}, 0, 0, {}, 7},
};

class ButtonMaps : public InputTests, public testing::WithParamInterface<MapCase> {};

TEST_P(ButtonMaps, AssignRawButtons) {
  const MapCase& c = GetParam();
  for (int n = 0; n < moSystem::kJoystickRecords; ++n) {
    // All logical buttons start down so that a release shows. The raw buttons are held on every
    // joystick, so a command that touched the wrong one would be noticed below.
    Joy(n).Buttons.fill(1);
    for (int r : c.rawDown) Joy(n).RawButtons[size_t(r - 1)] = 1;
  }
  Set("b0", 6);
  Set("cRetVal", 7);
  Script(kEvent, c.line);
  Run();
  for (int n = 0; n < moSystem::kJoystickRecords; ++n) {
    for (int r = 1; r <= 12; ++r) {
      // Unassigned, raw button r drives logical button r. Everything except the one raw button of
      // joystick 2 named by the case must still have that mask.
      uint32_t expected = n == 2 && r == c.raw ? c.mask : 1u << (r - 1);
      EXPECT_EQ(Joy(n).ButtonMasks[size_t(r - 1)], expected) << "joystick " << n << " raw " << r;
    }
    for (int l = 1; l <= 12; ++l) {
      bool released =
          n == 2 && std::find(c.released.begin(), c.released.end(), l) != c.released.end();
      EXPECT_EQ(Joy(n).Buttons[size_t(l - 1)], released ? 0 : 1)
          << "joystick " << n << " logical " << l;
    }
  }
  EXPECT_EQ(Var("cRetVal"), c.retVal);
}

INSTANTIATE_TEST_SUITE_P(Rows, ButtonMaps, testing::ValuesIn(kMapCases), ByTitle());

// After a remap a press of the raw button reaches the new logical button only, as the
// running frame hands it on.
TEST_F(InputTests, RemappedButtonDrivesItsNewLogicalButton) {
  // Raw 1 first drives logical 3 alone (mask 4), and raw 2 then drives nothing. Learning with the
  // add flag finds raw 1 held and adds logical 4, so its mask ends as 4 | 8 = 12.
  Script(kEvent, "CmdMapJoyButton 1 1 3\nCmdSetJoyButtonMap 1 0 2\nCmdLearnJoyButton 1 4 0 1");
  // This must be set before the run, because learning looks for a held raw button.
  Joy(1).RawButtons[0] = 1;
  Run();
  // The raw button is counted from 0 here, while the script commands count from 1.
  moSystem::SetMappedButtons(e, 1, 0, 1);
  moSystem::SetMappedButtons(e, 1, 1, 1);
  EXPECT_EQ(Joy(1).Buttons[0], 0);
  EXPECT_EQ(Joy(1).Buttons[1], 0);
  EXPECT_EQ(Joy(1).Buttons[2], 1);
  EXPECT_EQ(Joy(1).Buttons[3], 1);
  Script(kEvent, "CmdGotoIfJoyButton 1 4 3 5\n" BRANCH_TAIL);
  Run();
  EXPECT_EQ(Outcome(), Went::True);
}

}  // namespace
