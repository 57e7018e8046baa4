// The 680 script variables: forms, shared fields, the special getters and setters, and the
// guards against slots and objects outside the tables.
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "script_fixture.h"

namespace {

class Variables : public ScriptFixture {};

// Integer variables drop the fraction, so -3.7 reads as -3, not -4. `cNowFrm` and `cNowAnm` keep
// 16 signed bits and wrap: 32768 becomes -32768 and 65537 becomes 1. The 32-bit ones stop at the
// limits of their range, and NaN gives 0. Float variables keep fractions; the values used here are
// exact in float, so plain equality works.
TEST_F(Variables, IntegerFormsTruncateTowardZero) {
  struct Row {
    const char* name;
    double written, read;
  } rows[] = {
      {"b5", 3.7, 3},
      {"b5", -3.7, -3},
      {"i63", 2.9, 2},
      {"l31", -2.9, -2},
      {"cNowFrm", 32768, -32768},
      {"cNowAnm", 65537, 1},
      {"cPtNPoi", -1, -1},
      {"g0", 7.5, 7},
      {"g99", -1e20, std::numeric_limits<int32_t>::min()},
      {"b0", 1e20, std::numeric_limits<int32_t>::max()},
      {"b0", std::nan(""), 0},
      {"f11", 0.25, 0.25},
      {"cXnpos", -1.5, -1.5},
  };
  for (const Row& row : rows) {
    Set(row.name, row.written);
    EXPECT_EQ(Var(row.name), row.read) << row.name << " = " << row.written;
  }
}

// The offsets are part of the record layout. Each integer takes four bytes, so `b63` lies at 0x14C
// + 63 * 4 = 0x248 and `i0` follows directly at 0x24C. Reading the raw word catches a getter and
// setter that agree with each other but use the wrong place.
TEST_F(Variables, UserVariablesLiveAtTheirRecordOffsets) {
  struct Row {
    const char* name;
    int offset;
  } rows[] = {{"b0", 0x14C}, {"b63", 0x248}, {"i0", 0x24C},      {"i63", 0x348},
              {"l0", 0x34C}, {"l31", 0x3C8}, {"cRetVal", 0x124}, {"cScrCnt", 0x144}};
  for (const Row& row : rows) {
    Set(row.name, 1234);
    EXPECT_EQ(Word(kRunner, row.offset), 1234) << row.name;
  }
  Set("f3", 2.5);
  EXPECT_EQ(Obj(kRunner).Get(field::f(3)), 2.5f);
}

TEST_F(Variables, IntegerGettersAreExactAndCopiesNarrowToFloat) {
  // 0x01000001 is 2^24 + 1, the smallest positive integer a float cannot hold. It is written as a
  // raw word so that no setter can round it first.
  SetWord(kRunner, 0x24C, 0x01000001);  // i0
  EXPECT_EQ(Var("i0"), 16777217.0);
  Script(kEvent, "CmdSetVar i1 i0");
  Run();
  // The getter returns a double and is exact, but the copy passes through float and loses the
  // lowest bit.
  EXPECT_EQ(Word(kRunner, 0x250), 0x01000000);
}

TEST_F(Variables, SharedFieldsChangeTogether) {
  // Names in one row are views of the same field; null pads the rows that have two names.
  const char* groups[][3] = {{"dWaveWt", "dTilXSp", nullptr},
                             {"dWaveSz", "dTilYSp", nullptr},
                             {"dWaveSp", "dDwSize", "cTexRev"},
                             {"dWaveMd", "dLineIv", nullptr}};
  double v = 5;
  for (auto& g : groups) {
    for (const char* writer : g) {
      if (!writer) continue;
      // The value grows with each write, so a reader that still holds the previous one cannot pass
      // by chance.
      Set(writer, ++v);
      for (const char* reader : g)
        if (reader) {
          EXPECT_EQ(Var(reader), v) << writer << " read as " << reader;
        }
    }
  }
}

TEST_F(Variables, ReadOnlyAndEmptySlotsIgnoreWrites) {
  Set("cXlsadd", 5);
  Set("sFpsDat", 5);
  Set("cEvtID", 5);
  Set("sScene", 5);
  Set("sCt_U", 5);
  EXPECT_EQ(Var("cXlsadd"), 0);
  EXPECT_EQ(e.script.sFpsDat, 0);
  EXPECT_EQ(e.script.sScene, 0);
  EXPECT_EQ(e.script.sCt_U, 0);
  std::array<uint8_t, 1032> before;
  // Taken after the named writes above, so the final comparison covers the writes through the
  // empty slots.
  before = Obj(kRunner).bytes;
  const int empty[] = {0,   79,  164, 179, 184, 199, 264, 299, 332, 399,
                       412, 499, 609, 614, 624, 635, 639, 669, 679};
  for (int slot : empty) {
    // Written by number, because the placeholder name of an empty slot cannot be looked up.
    SetVar(e, kRunner, slot, 42);
    EXPECT_EQ(GetVar(e, kRunner, slot), 0.0) << slot;
    EXPECT_STREQ(VarName(slot), slot == 0 ? "" : "---") << slot;
  }
  EXPECT_EQ(before, Obj(kRunner).bytes);
}

// A bad index must be harmless in both directions: reads give 0, writes change nothing, and the
// name is an empty string rather than null, so callers may read its first character.
TEST_F(Variables, SlotsAndObjectsOutsideTheTablesReadZeroAndIgnoreWrites) {
  Set("b0", 9);
  for (int slot : {-1, 680, 100000, std::numeric_limits<int32_t>::min()}) {
    EXPECT_EQ(GetVar(e, kRunner, slot), 0.0) << slot;
    SetVar(e, kRunner, slot, 1);
    EXPECT_EQ(VarName(slot)[0], '\0');
  }
  // `g0` is global and belongs to no object, yet an object number outside the table still blocks
  // the write, as the check of `GlobalVars[0]` below shows.
  for (int object : {-1, kObjects + 1, 1 << 30}) {
    EXPECT_EQ(GetVar(e, object, Slot("g0")), 0.0) << object;
    SetVar(e, object, Slot("g0"), 3);
  }
  EXPECT_EQ(e.script.GlobalVars[0], 0);
  EXPECT_EQ(Var("b0"), 9);
}

// `FindVariable` must be the inverse of `VarName` for each named slot. A duplicate name would make
// one of its two slots unreachable from scripts.
TEST_F(Variables, NameTableHoldsEveryNameOnce) {
  std::set<std::string> seen;
  int named = 0;
  for (int slot = 1; slot < 680; ++slot) {
    const char* n = VarName(slot);
    ASSERT_LE(strnlen(n, 8), 7u) << slot;
    // Names sit in fields of 8 bytes, at most 7 characters long, and the rest must be zero.
    for (size_t k = strnlen(n, 8); k < 8; ++k) EXPECT_EQ(n[k], '\0') << slot;
    if (std::string(n) == "---") continue;
    ++named;
    EXPECT_TRUE(seen.insert(n).second) << "twice: " << n;
    EXPECT_EQ(FindVariable(n), slot) << n;
  }
  // The placeholder is shared by many slots, so looking it up has to fail.
  EXPECT_EQ(FindVariable("---"), -1);
  EXPECT_EQ(FindVariable("nothing"), -1);
  EXPECT_EQ(std::string(VarName(10)), "cXpos");
  EXPECT_EQ(std::string(VarName(500)), "g0");
  EXPECT_EQ(std::string(VarName(678)), "sCtB4_C");
}

// Writing `cCentX` stores an offset from the position instead of a final coordinate: 10 reads back
// as 100 + 10 = 110, and `cCentnX` uses the same offset, 50 + 10 = 60. Writing `cCentnX` behaves
// differently: 10 reads back as 10 and `cXnpos` ends at 0. `dCentdY` is read-only, 3.5 + 2 = 5.5.
TEST_F(Variables, CentreVariables) {
  Set("cXpos", 100);
  Set("cXnpos", 50);
  Set("cCentX", 10);
  EXPECT_EQ(Var("cCentX"), 110);
  EXPECT_EQ(Var("cCentnX"), 60);
  Set("cCentnX", 10);
  EXPECT_EQ(Var("cCentnX"), 10);
  EXPECT_EQ(Var("cXnpos"), 0);
  Set("dYdwpos", 3.5);
  Set("cCentY", 2);
  EXPECT_EQ(Var("dCentdY"), 5.5);
  Set("dCentdY", 100);
  EXPECT_EQ(Var("dCentdY"), 5.5);
}

TEST_F(Variables, CurrentObjectVariables) {
  SetWord(3, field::cNowSt.offset, 300);
  // From here these variables refer to object 3, although the accesses still go through the
  // runner; the runner's own state must stay as it was.
  e.objects.CurrentObject = 3;
  EXPECT_EQ(Var("cNowSt"), 300);
  EXPECT_EQ(Var("cEvtID"), 3);
  Set("cNowSt", 100.9);
  EXPECT_EQ(Word(3, field::cNowSt.offset), 100);
  EXPECT_EQ(Word(kRunner, field::cNowSt.offset), kStateActive);
  // The parent as an absolute number.
  Set("cParent", 2);
  EXPECT_EQ(Var("cParID"), 5);
  Set("cParID", 7);
  EXPECT_EQ(Var("cParent"), 4);
  e.objects.CurrentObject = 1000;  // outside the table
  EXPECT_EQ(Var("cNowSt"), 0);
  // Nothing is checked after this write; it exercises the setter with no valid current object.
  Set("cNowSt", 5);
}

// Writing `cAnimY` moves the source rectangle and keeps its height: y2 becomes 64 + 16 = 80. The
// drawn top edge adds one height per full row of frames: with 4 columns, frame 5 is in row 1, so
// 64 + 16 = 80, while frame 3 is still in row 0. Zero columns must not divide and count as row 0.
// With -2 columns, 5 / -2 truncates to -2 and gives 64 - 32 = 32.
TEST_F(Variables, AnimYMovesTheSourceRectangles) {
  struct Row {
    int columns;
    int frame;
    int drawY1;
  } rows[] = {{4, 5, 80}, {4, 3, 64}, {0, 5, 64}, {-2, 5, 32}};
  for (const Row& row : rows) {
    SetWord(kRunner, 0x06C, 8);   // y1
    SetWord(kRunner, 0x074, 24);  // y2: height 16
    SetWord(kRunner, 0x0C8, row.columns);
    SetWord(kRunner, 0x0D0, 16);
    SetWord(kRunner, 0x3E4, 7);  // dDrawX1 stays
    Set("cNowFrm", row.frame);
    Set("cAnimY", 64);
    EXPECT_EQ(Var("cAnimY"), 64);
    EXPECT_EQ(Word(kRunner, 0x074), 80) << row.columns;
    EXPECT_EQ(Var("dDrawY1"), row.drawY1) << row.columns << " columns, frame " << row.frame;
    EXPECT_EQ(Var("dDrawY2"), row.drawY1 + 16);
    EXPECT_EQ(Var("dDrawX1"), 7);
  }
}

TEST_F(Variables, PathEventRestartsOnlyForANewPath) {
  SetWord(4, field::Kind.offset, kKindPath);
  // The path's float at 0x008 is the speed that `cPtNSpd` takes over when the route starts.
  Obj(4).Set(field::F32{0x008}, 2.5f);
  SetWord(5, field::Kind.offset, 1);
  // Values that differ from the restart values -1 and 0, so it shows whether a restart took place.
  Set("cPtNPoi", 7);
  Set("cPtWait", 3);
  Set("cPthEvt", 5);  // a sprite, not a path
  EXPECT_EQ(Var("cPthEvt"), 0);
  EXPECT_EQ(Var("cPtNPoi"), 7);
  // The object number is truncated to 4 before it is compared and stored.
  Set("cPthEvt", 4.7);
  EXPECT_EQ(Var("cPthEvt"), 4);
  EXPECT_EQ(Var("cPtNPoi"), -1);
  EXPECT_EQ(Var("cPtNSpd"), 2.5);
  EXPECT_EQ(Var("cPtWait"), 0);
  Set("cPtNPoi", 6);
  Set("cPthEvt", 4);  // the same path: nothing changes
  EXPECT_EQ(Var("cPtNPoi"), 6);
  Set("cPthEvt", 0);  // object 0 is no path: the route stays
  EXPECT_EQ(Var("cPthEvt"), 4);
  // A number outside the table is refused like an object that is no path.
  Set("cPthEvt", 1e9);
  EXPECT_EQ(Var("cPthEvt"), 4);
}

// The value is truncated before it is tested against zero: 0.5 becomes 0 and stays off, while -3
// counts as on.
TEST_F(Variables, HalfFrameFlagAndReloadStoreOneOrZero) {
  for (const char* name : {"dHalfAB", "sReload"}) {
    Set(name, 0.5);
    EXPECT_EQ(Var(name), 0) << name;
    Set(name, -3);
    EXPECT_EQ(Var(name), 1) << name;
  }
  EXPECT_EQ(e.script.dHalfAB, 1);
  EXPECT_EQ(e.script.sReload, 1);
}

// The combined `sKArJ` and `sKJB` variables are 1 if the replay flag, the keyboard or the first
// joystick is active; the first checks switch one source on at a time. Negative axis values mean
// up or left. Buttons count from 0 in the state and from 1 in the names, so `Buttons[2]` is
// `sJ1_B3`.
TEST_F(Variables, InputSources) {
  auto& joy1 = e.input.JoystickStates[1];
  auto& joy2 = e.input.JoystickStates[2];
  EXPECT_EQ(Var("sKArJ_U"), 0);
  e.script.ReplayInputFlags[0] = 1;
  EXPECT_EQ(Var("sKArJ_U"), 1);
  e.script.ReplayInputFlags[0] = 0;
  e.script.sKArwU = 1;
  EXPECT_EQ(Var("sKArJ_U"), 1);
  EXPECT_EQ(Var("sKArwU"), 1);
  e.script.sKArwU = 0;
  joy1.Axes[1] = -100;
  EXPECT_EQ(Var("sKArJ_U"), 1);
  EXPECT_EQ(Var("sJ1_U"), 1);
  EXPECT_EQ(Var("sJ1_D"), 0);
  EXPECT_EQ(Var("sJ1P_Y"), -100);
  joy1.Axes[0] = 5;
  EXPECT_EQ(Var("sKArJ_R"), 1);
  EXPECT_EQ(Var("sKArJ_L"), 0);
  joy1.Buttons[2] = 1;
  EXPECT_EQ(Var("sKJB3_X"), 1);
  EXPECT_EQ(Var("sJ1_B3"), 1);
  EXPECT_EQ(Var("sKJB2_Z"), 0);
  e.script.ReplayInputFlags[5] = 1;
  EXPECT_EQ(Var("sKJB2_Z"), 1);
  e.script.sKeySp = 1;
  EXPECT_EQ(Var("sKeyJSp"), 1);
  joy2.Axes[9] = 9000;
  EXPECT_EQ(Var("sJ2PV2"), 9000);
  // The opposite sign to joystick 1's axis, so a mix-up of the two devices would show.
  joy2.Axes[0] = -1;
  EXPECT_EQ(Var("sJ2_L"), 1);
  EXPECT_EQ(Var("sJ1_L"), 0);
}

// The result is the button's index plus 1, and it is 0 unless exactly one button is down: buttons
// 4 and 1 together give 0, not the lower or the newer one.
TEST_F(Variables, JoystickButtonNumber) {
  auto& joy = e.input.JoystickStates[1];
  EXPECT_EQ(Var("sJ1_BNO"), 0);
  joy.RawButtons[4] = 1;
  EXPECT_EQ(Var("sJ1_BNO"), 5);
  joy.RawButtons[1] = 1;
  EXPECT_EQ(Var("sJ1_BNO"), 0);
  joy.RawButtons = {};
  joy.RawButtons[11] = 1;
  EXPECT_EQ(Var("sJ1_BNO"), 12);
  EXPECT_EQ(Var("sJ2_BNO"), 0);
}

// A trigger has no storage of its own; it compares the counter with 1, so it drops back to 0 while
// the key is held and the count goes on to 2.
TEST_F(Variables, TriggersReadTheFrameTheCounterBecameOne) {
  struct Row {
    int32_t ScriptState::*counter;
    const char* trigger;
  } rows[] = {{&ScriptState::sCt_U, "sTr_U"},     {&ScriptState::sCt_R, "sTr_R"},
              {&ScriptState::sCt_D, "sTr_D"},     {&ScriptState::sCt_L, "sTr_L"},
              {&ScriptState::sCtSp, "sTrSp"},     {&ScriptState::sCtB1Sh, "sTrB1Sh"},
              {&ScriptState::sCtB2_Z, "sTrB2_Z"}, {&ScriptState::sCtB3_X, "sTrB3_X"},
              {&ScriptState::sCtB4_C, "sTrB4_C"}};
  for (const Row& row : rows) {
    for (int count : {0, 1, 2}) {
      e.script.*row.counter = count;
      EXPECT_EQ(Var(row.trigger), count == 1 ? 1 : 0) << row.trigger << " at " << count;
    }
    e.script.*row.counter = 0;
  }
}

// Variables use client coordinates and the cursor uses screen coordinates, so x is 10 + 30 = 40
// and y is 20 + 5 = 25. Moving one axis sends the current value of the other along.
TEST_F(Variables, MouseVariablesMoveTheCursor) {
  e.shell.ClientOriginX = 10;
  e.shell.ClientOriginY = 20;
  e.shell.MouseY = 5;
  Set("sMse_X", 30.7);
  EXPECT_EQ(e.shell.MouseX, 30);
  EXPECT_EQ(platform_.nullWindow().cursor.x, 40);
  EXPECT_EQ(platform_.nullWindow().cursor.y, 25);
  EXPECT_EQ(e.input.MousePosChanged, 0);  // no mouse device
  e.input.MouseDevice = true;
  Set("sMse_Y", 7);
  EXPECT_EQ(Var("sMse_Y"), 7);
  EXPECT_EQ(platform_.nullWindow().cursor.y, 27);
  // With a device present, both coordinates are handed over, including the X written earlier
  // without one.
  EXPECT_EQ(e.input.MousePosX, 30);
  EXPECT_EQ(e.input.MousePosY, 7);
  EXPECT_EQ(e.input.MousePosChanged, 1);
  e.script.sMse_LC = 1;
  EXPECT_EQ(Var("sMse_LC"), 1);
  // The button state can be read but not written.
  Set("sMse_LC", 0);
  EXPECT_EQ(e.script.sMse_LC, 1);
}

TEST_F(Variables, CursorClip) {
  Set("sMse_IS", 1);
  EXPECT_EQ(e.shell.CursorClipped, 1);
  EXPECT_EQ(Var("sMse_IS"), 1);
  Set("sMse_IS", 0);
  EXPECT_EQ(e.shell.CursorClipped, 0);
  EXPECT_EQ(Var("sMse_IS"), 0);
}

TEST_F(Variables, VerticalSyncSwitch) {
  e.script.sRfMode = 1;
  Set("sRfMode", 0);
  EXPECT_EQ(e.script.sRfMode, 0);
  EXPECT_EQ(e.shell.OptRefreshGiven, 1);
  // With this option set, switching vertical sync on is refused entirely; the given-flag is
  // cleared first so that a partial write would show.
  e.shell.OptNoVsync = 1;
  e.shell.OptRefreshGiven = 0;
  Set("sRfMode", 1);
  EXPECT_EQ(e.script.sRfMode, 0);
  EXPECT_EQ(e.shell.OptRefreshGiven, 0);
}

// The request is 0 for no change, 1 for full screen and 2 for a plain window; the window modes
// from 2 up ask for the written value plus 1, as 3 gives 4. The window-mode word uses the same
// numbers, so word 3 reads as mode 2. While full screen is on, the variable reads 1 whatever the
// word holds.
TEST_F(Variables, ScreenModeRequests) {
  struct Row {
    int32_t fullScreen;
    int32_t windowMode;  // the command line's window-mode word
    double written;
    int32_t request;
    double readBefore;
  } rows[] = {
      {1, 0, 0, 2, 1},  // full screen to a window
      {1, 0, 1, 0, 1},  // already full screen
      {0, 2, 1, 1, 0},  // a window to full screen
      {0, 2, 0, 0, 0},  // already a plain window
      {0, 0, 0, 2, 0},  // no window word given: asked for
      {0, 3, 2, 0, 2},  // already w2
      {0, 3, 3, 4, 2},  // w2 to w3
      {0, 7, 6, 0, 6},  // already wq
      {1, 5, 4, 5, 1},  // full screen to w4
      {0, 2, 7, 0, 0},  // outside 0-6
      {0, 2, -1, 0, 0},
  };
  for (const Row& row : rows) {
    e.script.sScreen = row.fullScreen;
    e.shell.OptWindowMode = row.windowMode;
    e.shell.ScreenChangeRequest = 0;
    EXPECT_EQ(Var("sScreen"), row.readBefore) << row.fullScreen << "/" << row.windowMode;
    Set("sScreen", row.written);
    EXPECT_EQ(e.shell.ScreenChangeRequest, row.request)
        << "full " << row.fullScreen << " word " << row.windowMode << " write " << row.written;
  }
}

// A write leaves `sColor` alone and files a request when the setting would change: 2 to switch on,
// 1 to switch off. Values other than 0 count as on, so 5 while already on requests nothing.
TEST_F(Variables, ColourDepthRequests) {
  struct Row {
    int32_t colour32;
    double written;
    int32_t request;
  } rows[] = {{0, 1, 2}, {0, 0, 0}, {1, 0, 1}, {1, 5, 0}};
  for (const Row& row : rows) {
    e.script.sColor = row.colour32;
    e.shell.ColorChangeRequest = 0;
    Set("sColor", row.written);
    EXPECT_EQ(e.shell.ColorChangeRequest, row.request) << row.colour32 << " " << row.written;
    EXPECT_EQ(e.script.sColor, row.colour32);
  }
}

// Scripts see percent and the field holds a fraction. Values above 100 are not capped.
TEST_F(Variables, VolumesInPercent) {
  Set("sSndVol", 50);
  EXPECT_EQ(Var("sSndVol"), 50);
  EXPECT_FLOAT_EQ(e.script.sSndVol, 0.5f);
  Set("sAudVol", 150);
  EXPECT_FLOAT_EQ(e.script.sAudVol, 1.5f);
  e.script.sAudVol = 0.9f;
  // 0.9f is not exactly 0.9, so the percentage is only close to 90.
  EXPECT_NEAR(Var("sAudVol"), 90, 1e-5);
}

TEST_F(Variables, SystemSwitches) {
  struct Row {
    const char* name;
    int32_t ScriptState::*field;
  } rows[] = {{"sSleepW", &ScriptState::sSleepW},
              {"sScrOut", &ScriptState::sScrOut},
              {"sRefrsh", &ScriptState::sRefrsh},
              {"sFrmSkp", &ScriptState::sFrmSkp},
              {"sLoadIf", &ScriptState::sLoadIf}};
  for (const Row& row : rows) {
    // -1.5 shows that these switches keep the truncated integer and are not reduced to 0 or 1.
    Set(row.name, -1.5);
    EXPECT_EQ(e.script.*row.field, -1) << row.name;
    EXPECT_EQ(Var(row.name), -1) << row.name;
  }
  Set("sHitCom", 0.25);
  EXPECT_EQ(e.script.sHitCom, 0.25f);
  EXPECT_NEAR(Var("sHitCom"), 0.25, 0);
  e.script.sSleepT = 16;
  EXPECT_EQ(Var("sSleepT"), 16);
  // This one is reduced when read: a stored 5 gives 1.
  e.script.s3DFlg = 5;
  EXPECT_EQ(Var("s3DFlg"), 1);
  Set("g42", 12);
  EXPECT_EQ(e.script.GlobalVars[42], 12);
  EXPECT_EQ(Var("g42", 5), 12);  // belongs to no object
}

}  // namespace
