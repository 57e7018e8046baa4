#pragma once
#include <cstdint>

namespace moSystem {

// One input event as the running frame takes it from the queue.
enum InputKind : uint8_t {
  kInputNone = 0,
  kInputKeyboard = 1,
  kInputMouse = 2,
  kInputJoystick = 3
};

struct InputEvent {
  uint8_t kind = kInputNone;  // kInputNone also marks the end of the queue
  uint8_t device = 0;         // joysticks: 1-16
  uint16_t code = 0;          // key code 0-255, mouse 256-511 and 4096-8191, joystick others
  int32_t value = 0;          // 1 pressed, 0 released; axes: the position
  float age = 0;              // seconds between the event and the frame
};

// Joystick codes: physical buttons and the ten axis words.
inline constexpr uint16_t kJoyButton0 = 560;
inline constexpr uint16_t kJoyAxis0 = 8192;

}  // namespace moSystem
