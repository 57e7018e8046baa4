#pragma once
#include <cstdint>

namespace moSystem {

// Kinds of input event, by the code they carry.
enum InputKind : uint8_t {
  kInputNone = 0,  // nothing, or the end of the queue
  kInputKeyboard = 1,
  kInputMouse = 2,
  kInputJoystick = 3,
};

// Codes of one space for every device (16 bits in an event):
//   keyboard keys         0-255        the key code
//   mouse buttons 0-3     268-271      256 + the button's offset
//   mouse x, y, wheel     4096-4104    4096 + the axis offset
//   joystick buttons 0-31 560-591      512 + the button's offset
//   other joystick data   8192-8236    8192 + the offset (x, y, z, rotations, sliders, hats)
enum InputCode : uint16_t {
  kMouseButtonCodeBase = 256,
  kJoystickButtonCodeBase = 512,
  kMouseAxisCodeBase = 4096,
  kJoystickAxisCodeBase = 8192,
  kEndOfQueueCode = 0xFFFF,
};

// Joystick codes the running frame reads: physical button k is kJoyButton0 + k, axis word j
// (x, y, z, the rotations, the sliders, the hats) kJoyAxis0 + 4 j.
inline constexpr uint16_t kJoyButton0 = 560;
inline constexpr uint16_t kJoyAxis0 = 8192;
inline constexpr uint16_t JoystickAxisCode(int j) { return uint16_t(kJoyAxis0 + 4 * j); }

// The current event of the input queue.
struct InputEvent {
  uint8_t kind = kInputNone;
  uint8_t device = 0;  // 1-16 for joysticks
  uint16_t code = 0;
  int32_t value = 0;  // keys and buttons 1 pressed, 0 released; axes their position
  float age = 0;      // seconds from the record's time stamp to the start of the frame
};

}  // namespace moSystem
