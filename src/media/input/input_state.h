#pragma once
#include <array>
#include <cstdint>

#include "media/input/input_event.h"

namespace moSystem {

// One joystick as the scripts see it; record 0 is never filled, records 1-6 are joysticks 0-5.
struct JoystickState {
  // x, y, z, x rotation, y rotation, z rotation, slider 0, slider 1, hat 0, hat 1.
  std::array<int32_t, 10> Axes{};
  std::array<int32_t, 12> Buttons{};     // logical buttons, what the scripts read
  std::array<int32_t, 12> RawButtons{};  // physical buttons
  std::array<uint32_t, 12> ButtonMasks{};
};

// Input devices and the event queue.
struct State {
  bool Ready = false;
  std::array<JoystickState, 7> JoystickStates{};
  // The event the running frame took last from the queue.
  InputEvent Event;
};

}  // namespace moSystem
