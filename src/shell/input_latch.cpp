/*
 * Turns the window's mouse flags and the queued keyboard and joystick events into script state,
 * and counts from that state how long each input is held. RunGameFrame latches the mouse, drains
 * the queue and then counts, so the counters see this frame's events. The clearing comes after the
 * objects have updated.
 */
#include "shell/input_latch.h"

#include <cstdint>

#include "engine.h"
#include "media/input/mo_system.h"

using moSystem::InputEvent;

void LatchMouse(Engine& e) {
  const ShellState& sh = e.shell;
  ScriptState& s = e.script;
  // Or-ed in, not assigned: a frame that skips its body also skips ClearOneFrameInputs, so a click
  // latched then is still there for the next body.
  s.sMse_LC |= sh.MouseLeftClicked;
  s.sMse_RC |= sh.MouseRightClicked;
  s.sMse_LP |= sh.MouseLeftHeld;
  s.sMse_RP |= sh.MouseRightHeld;
  s.sMse_LD |= sh.MouseLeftDouble;
  s.sMse_RD |= sh.MouseRightDouble;
}

namespace {

// The key variable of a keyboard code; null for the keys the game does not read (right
// Shift among them).
int32_t* KeyVariable(ScriptState& s, uint16_t code) {
  switch (code) {
    case 0x2A:
      return &s.sKeySh;  // left Shift
    case 0x2C:
      return &s.sKey_Z;
    case 0x2D:
      return &s.sKey_X;
    case 0x2E:
      return &s.sKey_C;
    case 0x39:
      return &s.sKeySp;
    case 0xC8:
      return &s.sKArwU;
    case 0xCB:
      return &s.sKArwL;
    case 0xCD:
      return &s.sKArwR;
    case 0xD0:
      return &s.sKArwD;
    default:
      return nullptr;
  }
}

void LatchJoystickEvent(Engine& e, const InputEvent& ev) {
  auto& sticks = e.input.JoystickStates;
  if (ev.device >= sticks.size()) return;
  moSystem::JoystickState& j = sticks[ev.device];
  if (ev.code >= moSystem::kJoyButton0 && ev.code < moSystem::kJoyButton0 + 12) {
    int k = ev.code - moSystem::kJoyButton0;
    j.RawButtons[static_cast<size_t>(k)] = ev.value;
    moSystem::SetMappedButtons(e, ev.device, k, ev.value);
    return;
  }
  // Axis codes lie 4 apart: offset 8 is axis 2, offset 6 is dropped. The test for a negative
  // offset is needed because -4 would pass the other two and index out of range.
  int offset = ev.code - moSystem::kJoyAxis0;
  if (offset >= 0 && offset % 4 == 0 && offset / 4 < 10)
    j.Axes[static_cast<size_t>(offset / 4)] = ev.value;
}

// One hold counter: counts up while active, 0 otherwise; it stops at the top of its range.
void Count(int32_t& counter, bool active) {
  if (!active)
    counter = 0;
  else if (counter < INT32_MAX)
    ++counter;
}

}  // namespace

void LatchInputEvent(Engine& e, const InputEvent& ev) {
  if (ev.kind == moSystem::kInputKeyboard) {
    // A key keeps this value until its next event, so a held key goes on counting in frames
    // without events.
    if (int32_t* v = KeyVariable(e.script, ev.code)) *v = ev.value;
  } else if (ev.kind == moSystem::kInputJoystick) {
    LatchJoystickEvent(e, ev);
  }
}

void DrainInputQueue(Engine& e) {
  while (moSystem::NextInputEvent(e, 1)) LatchInputEvent(e, e.input.Event);
}

void CountHeldInputs(Engine& e) {
  ScriptState& s = e.script;
  // The counters read entry 1 alone; events of other devices are stored but move no counter here.
  const moSystem::JoystickState& j = e.input.JoystickStates[1];
  int32_t x = j.Axes[0], y = j.Axes[1];
  Count(s.sCt_U, s.sKArwU != 0 || y < 0);
  Count(s.sCt_R, s.sKArwR != 0 || x > 0);
  Count(s.sCt_D, s.sKArwD != 0 || y > 0);
  Count(s.sCt_L, s.sKArwL != 0 || x < 0);
  Count(s.sCtSp, s.sKeySp != 0);
  Count(s.sCtB1Sh, s.sKeySh != 0 || j.Buttons[0] != 0);
  Count(s.sCtB2_Z, s.sKey_Z != 0 || j.Buttons[1] != 0);
  Count(s.sCtB3_X, s.sKey_X != 0 || j.Buttons[2] != 0);
  Count(s.sCtB4_C, s.sKey_C != 0 || j.Buttons[3] != 0);
}

void ClearOneFrameInputs(Engine& e) {
  ScriptState& s = e.script;
  s.sMse_LC = s.sMse_RC = s.sMse_LP = s.sMse_RP = s.sMse_LD = s.sMse_RD = 0;
  s.ReplayInputFlags.fill(0);
}
