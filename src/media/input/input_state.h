#pragma once
#include <array>
#include <bitset>
#include <cstdint>

#include "media/input/input_event.h"
#include "platform/input/input.h"

namespace moSystem {

inline constexpr int kQueueSize = 256;
inline constexpr int kDeviceBufferSize = 256;
inline constexpr int kMaxJoysticks = 16;
inline constexpr int kJoystickRecords = 7;  // record 0 unused, records 1-6 joysticks 0-5
inline constexpr int kJoystickAxes = 10;
inline constexpr int kJoystickButtons = 12;

// Axes of a joystick record, from codes 8192 + 4 j.
enum JoystickAxis : int {
  kAxisX = 0,
  kAxisY = 1,
  kAxisZ = 2,
  kAxisRotX = 3,
  kAxisRotY = 4,
  kAxisRotZ = 5,
  kAxisSlider0 = 6,
  kAxisSlider1 = 7,
  kAxisHat0 = 8,
  kAxisHat1 = 9,
};

// What the scripts know of one joystick. Buttons are entries 0-11; scripts number them 1-12.
struct JoystickState {
  std::array<int32_t, kJoystickAxes> Axes{};
  std::array<int32_t, kJoystickButtons> Buttons{};     // logical: what the scripts read
  std::array<int32_t, kJoystickButtons> RawButtons{};  // physical buttons 0-11
  // Mask k: the logical buttons physical button k drives (bit l for logical button l).
  std::array<uint32_t, kJoystickButtons> ButtonMasks = DefaultMasks();

  static constexpr std::array<uint32_t, kJoystickButtons> DefaultMasks() {
    std::array<uint32_t, kJoystickButtons> m{};
    for (int k = 0; k < kJoystickButtons; ++k) m[k] = 1u << k;
    return m;
  }
};

// InputDeviceMask bits.
inline constexpr uint32_t kKeyboardRead = 1;
inline constexpr uint32_t kMouseRead = 2;
inline constexpr uint32_t kMouseReadAlt = 4;
inline constexpr uint32_t kJoysticksRead = 8;

// What the input layer has handed out as held, so a deactivation can let it all go.
struct HeldInput {
  std::bitset<256> Keys;
  uint32_t MouseButtons = 0;
  std::array<uint32_t, kMaxJoysticks> JoystickButtons{};
  // Off-centre positions of the centring axes (x to z rotation) and hats, per joystick.
  std::array<std::array<bool, 6>, kMaxJoysticks> AxesOff{};
  std::array<std::array<bool, 4>, kMaxJoysticks> HatsOff{};
};

// Input devices and the event queue.
struct State {
  bool Ready = false;  // the input system is open
  platform::InputDevice* Keyboard = nullptr;
  platform::InputDevice* Mouse = nullptr;
  std::array<platform::Joystick*, kMaxJoysticks> Joysticks{};
  int32_t JoystickCount = 0;
  uint32_t InputDeviceMask = 0;

  // The queue of one loop turn: keyboard records, then mouse, then joysticks 0 to 15.
  std::array<platform::InputRecord, kQueueSize> Queue{};
  std::array<uint8_t, kQueueSize> QueueDevice{};
  int32_t QueueCount = 0;
  int32_t ReadPosition = -1;
  InputEvent Event;

  std::array<JoystickState, kJoystickRecords> JoystickStates{};

  // The mouse device is present. A script that moves the cursor leaves the new position here
  // with the flag raised; the mouse's records carry relative motion, so the queue itself
  // does not change with it.
  bool MouseDevice = false;
  int32_t MousePosX = 0;
  int32_t MousePosY = 0;
  int32_t MousePosChanged = 0;

  HeldInput Held;
  bool ReleasePending = false;  // deactivated: the next poll lets every held input go
  uint32_t DeactivatedAt = 0;
};

}  // namespace moSystem
