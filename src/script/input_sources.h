#pragma once
#include <cstdint>

#include "engine.h"

// The three sources the input commands read: the key states the running frame keeps, the
// inputs the recorder replays for this frame, and the joystick records of the input layer.
// The commands only read them.
namespace input_sources {

// Directions and buttons in the order of the replay flags and of the input-mask bits.
enum Input : int { kUp = 0, kRight = 1, kDown = 2, kLeft = 3, kButton1 = 4 };

// Joysticks the commands can name: records 1 to 6 of the input layer.
inline constexpr int32_t kFirstJoystick = 1;
inline constexpr int32_t kLastJoystick = 6;

// The joystick record of script joystick n (1-6), null for any other number.
inline const moSystem::JoystickState* Joystick(const Engine& e, int32_t n) {
  if (n < kFirstJoystick || n > kLastJoystick) return nullptr;
  return &e.input.JoystickStates[static_cast<size_t>(n)];
}
inline moSystem::JoystickState* Joystick(Engine& e, int32_t n) {
  if (n < kFirstJoystick || n > kLastJoystick) return nullptr;
  return &e.input.JoystickStates[static_cast<size_t>(n)];
}

// One joystick's stick: negative left or up, positive right or down, 0 centred.
struct Stick {
  int32_t x = 0;
  int32_t y = 0;
};
inline Stick StickOf(const moSystem::JoystickState& j) {
  return {j.Axes[moSystem::kAxisX], j.Axes[moSystem::kAxisY]};
}

inline bool Replayed(const Engine& e, Input i) {
  return e.script.ReplayInputFlags[static_cast<size_t>(i)] != 0;
}

// The arrow key of a direction (not 0 while held).
inline bool KeyHeld(const Engine& e, Input i) {
  switch (i) {
    case kUp:
      return e.script.sKArwU != 0;
    case kRight:
      return e.script.sKArwR != 0;
    case kDown:
      return e.script.sKArwD != 0;
    case kLeft:
      return e.script.sKArwL != 0;
    default:
      return false;
  }
}

// Whether joystick 1 points that way.
inline bool Joy1Points(const Engine& e, Input i) {
  Stick s = StickOf(e.input.JoystickStates[1]);
  switch (i) {
    case kUp:
      return s.y < 0;
    case kRight:
      return s.x > 0;
    case kDown:
      return s.y > 0;
    case kLeft:
      return s.x < 0;
    default:
      return false;
  }
}

// A direction from any source, without cancelling.
inline bool AnySource(const Engine& e, Input i) {
  return Replayed(e, i) || KeyHeld(e, i) || Joy1Points(e, i);
}

// One axis of the combined input: -1 towards `negative`, +1 towards `positive`, 0 none. A
// pair cancels only within one source (both replay flags, or both keys); the negative side
// is judged first, so mixed sources never cancel.
inline int CombinedAxis(const Engine& e, Input negative, Input positive) {
  if ((Replayed(e, negative) && Replayed(e, positive)) ||
      (KeyHeld(e, negative) && KeyHeld(e, positive)))
    return 0;
  if (AnySource(e, negative)) return -1;
  if (AnySource(e, positive)) return 1;
  return 0;
}
inline int CombinedVertical(const Engine& e) { return CombinedAxis(e, kUp, kDown); }
inline int CombinedHorizontal(const Engine& e) { return CombinedAxis(e, kLeft, kRight); }

// One axis of the arrow keys alone: a pair held together counts as neither.
inline int KeyAxis(const Engine& e, Input negative, Input positive) {
  bool n = KeyHeld(e, negative);
  bool p = KeyHeld(e, positive);
  return n && !p ? -1 : p && !n ? 1 : 0;
}

inline int Sign(int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace input_sources
