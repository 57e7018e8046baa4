/*
 * Script commands here turn the player's input into values and jumps for the running object, or
 * change which logical buttons a joystick's raw button drives. The first two gather replayed
 * inputs, keys and joystick 1 into one byte and both store it in `LastInputMask`, which only
 * CmdIfInputChanged compares against. The joystick commands look up their record first and leave
 * without a jump when the number names none. The mapping commands work on `ButtonMasks`, going
 * through Reassign whenever an old mapping has to be dropped.
 */
#include "script/input_test_commands.h"

#include "engine.h"
#include "media/input/mo_system.h"
#include "script/arguments.h"
#include "script/input_sources.h"

namespace {

using Args = int32_t;
using namespace input_sources;

constexpr int32_t kDirUpBit = 1, kDirRightBit = 2, kDirDownBit = 4, kDirLeftBit = 8;

// The input mask of this frame: each bit set when any of its sources holds.
uint8_t InputMaskNow(const Engine& e) {
  const ScriptState& s = e.script;
  const moSystem::JoystickState& j1 = e.input.JoystickStates[1];
  // The order pairs these keys with logical buttons 1 to 4, which are mask bits 4 to 7: `sKey_Z`
  // down with the up arrow held gives 32 + 1 = 33.
  const int32_t keys[4] = {s.sKeySh, s.sKey_Z, s.sKey_X, s.sKey_C};
  uint8_t mask = 0;
  // Opposite directions both stay set: left and right held together give 8 + 2 = 10.
  for (Input i : {kUp, kRight, kDown, kLeft})
    if (AnySource(e, i)) mask |= uint8_t(1u << i);
  for (int b = 0; b < 4; ++b)
    if (Replayed(e, Input(kButton1 + b)) || keys[b] != 0 || j1.Buttons[size_t(b)] != 0)
      mask |= uint8_t(1u << (kButton1 + b));
  return mask;
}

int32_t DirectionBits(const moSystem::JoystickState& j) {
  Stick s = StickOf(j);
  return (s.y < 0 ? kDirUpBit : 0) | (s.x > 0 ? kDirRightBit : 0) | (s.y > 0 ? kDirDownBit : 0) |
         (s.x < 0 ? kDirLeftBit : 0);
}

// Virtual keys the scan covers.
constexpr int32_t kFirstScanKey = 1;
constexpr int32_t kLastScanKey = 165;

constexpr bool IsButton(int32_t n) { return n >= 1 && n <= moSystem::kJoystickButtons; }

// Raw button r (1-12) of joystick n drives exactly `mask` from now on; what its old mask
// drove is released first.
void Reassign(Engine& e, int32_t n, int32_t r, uint32_t mask) {
  moSystem::SetMappedButtons(e, n, r - 1, 0);
  // The record is used without a null check, so callers must have checked n and r first.
  Joystick(e, n)->ButtonMasks[size_t(r - 1)] = mask;
}

// Button 1 is bit 0, so button 3 gives 4; l must be at least 1, or the shift count is negative.
uint32_t LogicalBit(int32_t l) { return 1u << (l - 1); }

}  // namespace

void CmdIfInputChanged(Engine& e, Args object, Args, Args, Args, Args) {
  uint8_t mask = InputMaskNow(e);
  SetRetVal(e, object, 0);
  // A release counts as a change too, since a mask that falls to 0 differs from the stored one.
  if (mask == e.script.LastInputMask) return;
  SetRetVal(e, object, 1);
  e.script.LastInputMask = mask;
}

void CmdIfAnyInput(Engine& e, Args object, Args, Args, Args, Args) {
  uint8_t mask = InputMaskNow(e);
  SetRetVal(e, object, 0);
  // An empty mask is not stored, so CmdIfInputChanged can still report the release.
  if (mask == 0) return;
  SetRetVal(e, object, 1);
  e.script.LastInputMask = mask;
}

void CmdGetJoyDirection(Engine& e, Args object, Args a1, Args a2, Args, Args) {
  const moSystem::JoystickState* j = Joystick(e, a2);
  if (!j) return;
  SetVar(e, object, a1, DirectionBits(*j));
}

void CmdGotoIfJoyDirection(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetRetVal(e, object, 0);
  const moSystem::JoystickState* j = Joystick(e, a1);
  if (!j) return;
  // Only a single bit can match: a2 = 3 goes to line a4 even with the stick up and right, while
  // that stick matches a2 = 1 or a2 = 2.
  bool single = a2 == kDirUpBit || a2 == kDirRightBit || a2 == kDirDownBit || a2 == kDirLeftBit;
  if (single && (DirectionBits(*j) & a2) != 0) {
    SetRetVal(e, object, 1);
    JumpIfGiven(e, object, a3);
  } else {
    JumpIfGiven(e, object, a4);
  }
}

void CmdGotoIfJoyButton(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetRetVal(e, object, 0);
  const moSystem::JoystickState* j = Joystick(e, a1);
  if (!j || !IsButton(a2)) return;
  bool down = j->Buttons[size_t(a2 - 1)] != 0;
  if (down) SetRetVal(e, object, 1);
  JumpIfGiven(e, object, down ? a3 : a4);
}

void CmdGetPressedKey(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  SetRetVal(e, object, 0);
  SetVar(e, object, a1, 0);
  // A start outside 1 to 165 falls back to 1; an end that is 0, below the start or above 165
  // becomes 165. So a2 = 60 with a3 = 50 scans 60 to 165.
  int32_t first = a2 >= kFirstScanKey && a2 <= kLastScanKey ? a2 : kFirstScanKey;
  int32_t last = a3 != 0 && a3 >= first && a3 <= kLastScanKey ? a3 : kLastScanKey;
  int32_t key = 0;
  int32_t count = 0;
  for (int32_t vk = first; vk <= last; ++vk) {
    if (!moSystem::IsKeyDown(e, vk)) continue;
    ++count;
    key = vk;
  }
  SetVar(e, object, a1, key);
  if (a4 != 0) {
    // Slot a4 keeps the highest key of the last scan, so a held key gives 0 and a count of 0 until
    // the highest key changes. Letting go stores 0, and the same key is then reported again.
    if (GetVar(e, object, a4) == double(key)) {
      SetVar(e, object, a1, 0);
      SetRetVal(e, object, 0);
      return;
    }
    SetVar(e, object, a4, key);
  }
  SetRetVal(e, object, count);
}

void CmdGotoIfKey(Engine& e, Args object, Args a1, Args a2, Args a3, Args) {
  // Keys outside 1-254 and every key while the application is inactive read as up.
  bool down = moSystem::IsKeyDown(e, a1);
  SetRetVal(e, object, down ? 1 : 0);
  JumpIfGiven(e, object, down ? a2 : a3);
}

void CmdMapJoyButton(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  int32_t logical = IntOperand(e, object, a4, a3);
  if (!Joystick(e, a1) || !IsButton(a2) || !IsButton(logical)) return;
  Reassign(e, a1, a2, LogicalBit(logical));
}

void CmdSetJoyButtonMap(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  int32_t raw = IntOperand(e, object, a4, a3);
  if (!Joystick(e, a1) || a2 < 0 || a2 > moSystem::kJoystickButtons || !IsButton(raw)) return;
  Reassign(e, a1, raw, a2 == 0 ? 0u : LogicalBit(a2));
}

void CmdLearnJoyButton(Engine& e, Args object, Args a1, Args a2, Args a3, Args a4) {
  moSystem::JoystickState* j = Joystick(e, a1);
  int32_t logical = IntOperand(e, object, a3, a2);
  if (!j || !IsButton(logical)) return;
  // Cleared only after the checks, so a bad joystick or button number leaves `cRetVal` as it was.
  SetRetVal(e, object, 0);
  int32_t raw = 0;
  for (int32_t r = 1; r <= moSystem::kJoystickButtons && raw == 0; ++r)
    if (j->RawButtons[size_t(r - 1)] != 0) raw = r;
  if (raw == 0) return;
  uint32_t& mask = j->ButtonMasks[size_t(raw - 1)];
  // Adding keeps the old bits, so nothing needs releasing: a mask of 1 that learns button 3
  // becomes 5.
  if (a4 != 0)
    mask |= LogicalBit(logical);
  else
    Reassign(e, a1, raw, LogicalBit(logical));
  SetRetVal(e, object, raw);
}
