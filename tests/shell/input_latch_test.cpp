/*
 * Follows input events on their way to the script's key variables and hold counters.
 * LatchInputEvent stores an event as a level, either in a key variable or in a joystick record,
 * and CountHeldInputs then raises the counter of what is held by one a frame and sets the counter
 * of what is not held to 0. Rig calls the two directly, in that order, while the tests built on
 * Harness let the turns of the player's loop do it. Mouse flags take a separate road: LatchMouse
 * adds them to script latches, and ClearOneFrameInputs empties those again.
 */
#include "shell/input_latch.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine.h"
#include "harness/harness.h"
#include "objects/object_tables.h"
#include "platform/null/null_input.h"
#include "platform/null/null_platform.h"

using moSystem::InputEvent;

namespace {

// A value of 1 is a press and 0 a release. The device field is left as InputEvent sets it up.
InputEvent Key(uint16_t code, int32_t value) {
  InputEvent ev;
  ev.kind = moSystem::kInputKeyboard;
  ev.code = code;
  ev.value = value;
  return ev;
}

// Axis codes start at 8192 and go up in steps of 4, button codes start at 560 in steps of 1: 8196
// is axis 1 and 561 is physical button 1. The device is the index of the record in JoystickStates.
InputEvent Joy(uint8_t device, uint16_t code, int32_t value) {
  InputEvent ev;
  ev.kind = moSystem::kInputJoystick;
  ev.device = device;
  ev.code = code;
  ev.value = value;
  return ev;
}

// An engine without window or loop. The platform is declared before the engine because members are
// built in that order and the engine is constructed from it.
struct Rig {
  platform::NullPlatform p{"."};
  Engine e{p};
  Rig() {
    // Each button gets the mask of its own bit, so physical button k sets button k: button 1 has
    // the mask 2. A test that wants another assignment overwrites the mask afterwards.
    for (auto& j : e.input.JoystickStates)
      for (size_t k = 0; k < 12; ++k) j.ButtonMasks[k] = 1u << k;
  }
  // One frame's input: the events in order, then the hold counters.
  void Frame(std::initializer_list<InputEvent> events) {
    // The count comes after the whole batch, so a press already counts 1 in the frame it arrives
    // in, and a frame without events still counts what is held.
    for (const InputEvent& ev : events) LatchInputEvent(e, ev);
    CountHeldInputs(e);
  }
};

}  // namespace

TEST(InputLatch, EachGameKeyDrivesItsVariableAndOtherKeysNothing) {
  struct Case {
    uint16_t code;
    // Pointers to members let one loop body check nine different pairs of variable and counter.
    int32_t ScriptState::*variable;
    int32_t ScriptState::*counter;
  } cases[] = {
      {0xC8, &ScriptState::sKArwU, &ScriptState::sCt_U},
      {0xCD, &ScriptState::sKArwR, &ScriptState::sCt_R},
      {0xD0, &ScriptState::sKArwD, &ScriptState::sCt_D},
      {0xCB, &ScriptState::sKArwL, &ScriptState::sCt_L},
      {0x39, &ScriptState::sKeySp, &ScriptState::sCtSp},
      {0x2A, &ScriptState::sKeySh, &ScriptState::sCtB1Sh},
      {0x2C, &ScriptState::sKey_Z, &ScriptState::sCtB2_Z},
      {0x2D, &ScriptState::sKey_X, &ScriptState::sCtB3_X},
      {0x2E, &ScriptState::sKey_C, &ScriptState::sCtB4_C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << c.code);
    // A new engine for each key, so that no level or counter is left over from the key before.
    Rig r;
    r.Frame({Key(c.code, 1)});
    EXPECT_EQ(r.e.script.*c.variable, 1);
    r.Frame({});
    r.Frame({});
    EXPECT_EQ(r.e.script.*c.counter, 3);  // the level lasts until the key comes up
    // A release sets the counter back to 0 in the same frame, from 3 here, so a counter above 0
    // means that the input is held now.
    r.Frame({Key(c.code, 0)});
    EXPECT_EQ(r.e.script.*c.variable, 0);
    EXPECT_EQ(r.e.script.*c.counter, 0);
  }
}

TEST(InputLatch, KeysTheGameDoesNotReadChangeNothing) {
  Rig r;
  // Right Shift, Enter, A, and a mouse button event.
  InputEvent mouse;
  mouse.kind = moSystem::kInputMouse;
  mouse.code = 268;
  mouse.value = 1;
  r.Frame({Key(0x36, 1), Key(0x1C, 1), Key(0x1E, 1), mouse});
  EXPECT_EQ(r.e.script.sKeySh, 0);
  EXPECT_EQ(r.e.script.sCtB1Sh, 0);
  EXPECT_EQ(r.e.script.sKArwU + r.e.script.sKeySp + r.e.script.sKey_Z + r.e.script.sCt_U, 0);
}

TEST(InputLatch, APressAndReleaseBetweenTwoFramesLeavesNothing) {
  Rig r;
  // The release puts the level back to 0 before CountHeldInputs runs once for the frame, so the
  // counter never sees the press.
  r.Frame({Key(0xC8, 1), Key(0xC8, 0)});
  EXPECT_EQ(r.e.script.sKArwU, 0);
  EXPECT_EQ(r.e.script.sCt_U, 0);
}

TEST(InputLatch, KeyboardRightAndJoystickLeftCountBoth) {
  Rig r;
  // A negative value on axis 0 is left. Both inputs are levels, so the empty second frame brings
  // each counter to 2. The joystick feeds the counter alone: sKArwL belongs to the keyboard and
  // stays 0.
  r.Frame({Key(0xCD, 1), Joy(1, 8192, -1000)});
  r.Frame({});
  EXPECT_EQ(r.e.script.sCt_R, 2);
  EXPECT_EQ(r.e.script.sCt_L, 2);
  EXPECT_EQ(r.e.script.sKArwL, 0);
}

TEST(InputLatch, JoystickOneAxesAndButtonsDriveTheCounters) {
  Rig r;
  // Axis 1 is vertical, with negative values for up. Button 1 shares the counter sCtB2_Z with the
  // Z key.
  r.Frame({Joy(1, 8196, -500), Joy(1, 561, 1)});  // y up, physical button 1
  EXPECT_EQ(r.e.script.sCt_U, 1);
  EXPECT_EQ(r.e.script.sCt_D, 0);
  EXPECT_EQ(r.e.script.sCtB2_Z, 1);
  const moSystem::JoystickState& j = r.e.input.JoystickStates[1];
  EXPECT_EQ(j.RawButtons[1], 1);
  EXPECT_EQ(j.Buttons[1], 1);
  // The axis changes sign without passing through 0: the up counter drops to 0 and the down
  // counter starts at 1 in the same frame.
  r.Frame({Joy(1, 8196, 700), Joy(1, 561, 0)});
  EXPECT_EQ(r.e.script.sCt_U, 0);
  EXPECT_EQ(r.e.script.sCt_D, 1);
  EXPECT_EQ(r.e.script.sCtB2_Z, 0);
}

TEST(InputLatch, ButtonsGoThroughTheirAssignmentMasks) {
  Rig r;
  // Bits 1 and 2 are set and bit 0 is not, so physical button 0 sets buttons 1 and 2 but not
  // button 0. RawButtons keeps the physical state, Buttons the state after the masks.
  r.e.input.JoystickStates[2].ButtonMasks[0] = 0b110;
  r.Frame({Joy(2, 560, 1)});
  const moSystem::JoystickState& j = r.e.input.JoystickStates[2];
  EXPECT_EQ(j.RawButtons[0], 1);
  EXPECT_EQ(j.Buttons[0], 0);
  EXPECT_EQ(j.Buttons[1], 1);
  EXPECT_EQ(j.Buttons[2], 1);
  // Joystick 2 does not drive the counters; only joystick 1 does.
  EXPECT_EQ(r.e.script.sCtB2_Z, 0);
}

TEST(InputLatch, EveryAxisWordHasItsCodeAndOtherCodesAreIgnored) {
  Rig r;
  // Ten axes have the codes 8192 to 8228. The values 10 to 19 all differ, so an axis stored in the
  // wrong place shows up.
  for (int j = 0; j < 10; ++j) LatchInputEvent(r.e, Joy(3, uint16_t(8192 + 4 * j), 10 + j));
  for (int j = 0; j < 10; ++j) EXPECT_EQ(r.e.input.JoystickStates[3].Axes[size_t(j)], 10 + j);
  moSystem::JoystickState before = r.e.input.JoystickStates[3];
  // Codes just beside the valid ones: 8193 lies between two axes, 8232 and 8236 would be axes 10
  // and 11, 559 lies just below button 0, and 572 is 560 + 12, the first code past the twelve
  // buttons.
  for (uint16_t code : {uint16_t(8193), uint16_t(8232), uint16_t(8236), uint16_t(572),
                        uint16_t(591), uint16_t(559)})
    LatchInputEvent(r.e, Joy(3, code, 99));
  EXPECT_EQ(r.e.input.JoystickStates[3].Axes, before.Axes);
  EXPECT_EQ(r.e.input.JoystickStates[3].RawButtons, before.RawButtons);
  EXPECT_EQ(r.e.input.JoystickStates[3].Buttons, before.Buttons);
}

TEST(InputLatch, EventsOfDevicesWithoutARecordAreIgnored) {
  Rig r;
  // These devices have no record, so their events must be dropped before the device number serves
  // as an index. The copy shows that no other joystick's record took them instead.
  auto before = r.e.input.JoystickStates;
  LatchInputEvent(r.e, Joy(7, 8192, 500));
  LatchInputEvent(r.e, Joy(16, 560, 1));
  LatchInputEvent(r.e, Joy(255, 8196, 500));
  for (size_t d = 0; d < before.size(); ++d) {
    EXPECT_EQ(r.e.input.JoystickStates[d].Axes, before[d].Axes);
    EXPECT_EQ(r.e.input.JoystickStates[d].Buttons, before[d].Buttons);
  }
}

TEST(InputLatch, MouseFlagsAreAddedToTheLatches) {
  Rig r;
  r.e.shell.MouseRightClicked = 1;
  r.e.shell.MouseLeftHeld = 1;
  LatchMouse(r.e);
  r.e.shell.MouseRightClicked = 0;
  LatchMouse(r.e);  // a latch stays set until the frame clears it
  EXPECT_EQ(r.e.script.sMse_RC, 1);
  EXPECT_EQ(r.e.script.sMse_LP, 1);
  EXPECT_EQ(r.e.script.sMse_LC, 0);
  // MouseLeftHeld is still 1 in the shell, so the next LatchMouse would set sMse_LP again; a held
  // button is latched anew for each frame.
  ClearOneFrameInputs(r.e);
  EXPECT_EQ(r.e.script.sMse_RC + r.e.script.sMse_LP, 0);
}

namespace {
// Global because the routine table takes a plain function, which cannot capture a local list. The
// test empties it before its first turn.
std::vector<int32_t> g_clicks;
void RecordClick(Engine& e, int32_t) { g_clicks.push_back(e.script.sMse_LC); }
}  // namespace

// The window's click flag is cleared by the loop after every frame; the frame's latch makes
// the click visible to the scripts for exactly one frame.
TEST(InputLatch, AClickShowsForExactlyOneFrame) {
  Harness h(SettingsOnlyGame());
  ASSERT_TRUE(h.StartRunning("-wm window"));
  Engine& e = h.engine();
  // The single active object is of the event kind, whose routine is now RecordClick, so each frame
  // adds one sample of sMse_LC at the moment the objects run.
  e.objects.KindRoutineTable[kKindEvent] = &RecordClick;
  e.objects.ObjectTable.assign(2, ObjectRecord{});
  e.objects.ObjectTable[0].SetState(kStateActive);
  e.objects.ObjectTable[0].SetKind(kKindEvent);
  e.objects.Counts.Total = 1;
  e.objects.Counts.Direct = 1;
  g_clicks.clear();
  h.Turn();
  // Down and up both arrive before the next turn, and the up message does not take the click back:
  // the samples are 0 before it, 1 in its frame, then 0 twice.
  h.Post(platform::WM_LBUTTONDOWN);
  h.Post(platform::WM_LBUTTONUP);
  h.Turns(3);
  EXPECT_EQ(g_clicks, (std::vector<int32_t>{0, 1, 0, 0}));
  EXPECT_EQ(e.script.sMse_LC, 0);
}

// The whole road: device records, the poll of the loop turn, the frame's drain.
TEST(InputLatchInThePlayer, KeysAndJoysticksReachTheScriptState) {
  Harness h(SettingsOnlyGame());
  platform::NullInput& in = h.platform().nullInput();
  platform::NullInputDevice& stick = in.AttachJoystick();
  ASSERT_TRUE(h.StartRunning("-wm window"));
  Engine& e = h.engine();

  // Pressed and released between two frames: the frame sees the key up.
  in.keyboard.Press(0xC8);
  in.keyboard.Release(0xC8);
  // Right Shift is not the game's Shift key.
  in.keyboard.Press(0x36);
  // Right on the keyboard, left on joystick 1, its physical button 2.
  in.keyboard.Press(0xCD);
  // The device record holds unsigned data, so -1000 travels as its 32-bit pattern and has to come
  // out negative again in Axes[0].
  stick.Push(0, static_cast<uint32_t>(-1000));
  // At the device, buttons start at offset 48 and the first axis is at 0; the poll turns these
  // into the codes that LatchInputEvent knows.
  stick.Press(48 + 2);
  h.Turn();
  h.Turn();
  EXPECT_EQ(e.script.sKArwU, 0);
  EXPECT_EQ(e.script.sCt_U, 0);
  EXPECT_EQ(e.script.sKeySh, 0);
  EXPECT_EQ(e.script.sCtB1Sh, 0);
  EXPECT_EQ(e.script.sCt_R, 2);
  EXPECT_EQ(e.script.sCt_L, 2);
  EXPECT_EQ(e.input.JoystickStates[1].Axes[0], -1000);
  EXPECT_EQ(e.input.JoystickStates[1].RawButtons[2], 1);
  EXPECT_EQ(e.script.sCtB3_X, 2);

  // The button is not released here, so sCtB3_X goes on to 3 while the two direction counters drop
  // to 0.
  in.keyboard.Release(0xCD);
  stick.Push(0, 0);
  h.Turn();
  EXPECT_EQ(e.script.sCt_R, 0);
  EXPECT_EQ(e.script.sCt_L, 0);
  EXPECT_EQ(e.script.sCtB3_X, 3);
}
