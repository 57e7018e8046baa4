#pragma once
#include <cstdint>

namespace platform {

// One buffered change of an input device, in the order the device saw it.
struct InputRecord {
  uint32_t offset = 0;     // what changed: a key code, or a field offset in the device's state
  uint32_t data = 0;       // keys and buttons: bit 0x80 while pressed; axes: position or motion
  uint32_t timeStamp = 0;  // on the shared millisecond clock
  uint32_t sequence = 0;   // rises across all devices; changes of one event share a number
};

// Data of a pressed key or button.
inline constexpr uint32_t kPressed = 0x80;
// A point-of-view hat that points nowhere.
inline constexpr uint32_t kHatCentred = 0xFFFFFFFFu;

// Keyboard records: the offset is the key code of the PC keyboard's scan-code set (left Shift
// 0x2A, right Shift 0x36, Z 0x2C, Space 0x39; extended keys such as the arrows have 0x80 added:
// Up 0xC8, Left 0xCB, Right 0xCD, Down 0xD0).
//
// Mouse records: offsets of the mouse state. Axes report relative motion; the wheel 120 a notch,
// positive away from the user.
namespace mouse {
inline constexpr uint32_t kX = 0;
inline constexpr uint32_t kY = 4;
inline constexpr uint32_t kWheel = 8;
inline constexpr uint32_t kButton0 = 12;  // buttons 0-3: left, right, middle, first extra
inline constexpr int kButtons = 4;
}  // namespace mouse

// Joystick records: offsets of the joystick state.
namespace joystick {
inline constexpr uint32_t kX = 0;
inline constexpr uint32_t kY = 4;
inline constexpr uint32_t kZ = 8;
inline constexpr uint32_t kRotX = 12;
inline constexpr uint32_t kRotY = 16;
inline constexpr uint32_t kRotZ = 20;
inline constexpr uint32_t kSlider0 = 24;
inline constexpr uint32_t kSlider1 = 28;
inline constexpr uint32_t kHat0 = 32;  // hats 0-3: hundredths of a degree clockwise from up
inline constexpr int kHats = 4;
inline constexpr uint32_t kButton0 = 48;  // buttons 0-31
inline constexpr int kButtons = 32;
// Axes without a range of their own report 0..65535.
inline constexpr int32_t kDefaultRangeMin = 0;
inline constexpr int32_t kDefaultRangeMax = 65535;
}  // namespace joystick

// A buffered input device. Records are kept only while the device is acquired; a device
// keeps at most its buffer size, dropping the oldest first.
class InputDevice {
 public:
  virtual ~InputDevice() = default;
  // False when the device cannot be acquired now (a joystick that was unplugged).
  virtual bool Acquire() = 0;
  virtual void Unacquire() = 0;
  // Reads the hardware state of a device that needs it (joysticks); others do nothing.
  virtual void Poll() {}
  // Moves up to `room` records, oldest first, into `out` and returns their number, or -1
  // when the device cannot be read now (not acquired, or its acquisition was lost).
  virtual int Read(InputRecord* out, int room) = 0;
};

// A joystick: axis properties are set once after creation; false when the device cannot take
// them. `axis` is the offset of an axis (x to z rotation, the two sliders).
class Joystick : public InputDevice {
 public:
  // The range the axis reports, from fully left or up to fully right or down.
  virtual bool SetRange(uint32_t axis, int32_t min, int32_t max) = 0;
  // The part of the travel around the centre, in ten-thousandths, that reports the centre;
  // the rest of the travel is stretched over the whole range.
  virtual bool SetDeadZone(uint32_t axis, uint32_t tenThousandths) = 0;
};

// The input system: keyboard, mouse and the attached joysticks, with buffered reads. Devices
// belong to the input system; each stays valid until it is released or the system closes.
class Input {
 public:
  virtual ~Input() = default;
  // Starts the input system; false when it cannot be used.
  virtual bool Open() = 0;
  // nullptr when the device cannot be created.
  virtual InputDevice* CreateKeyboard(int bufferSize) = 0;
  virtual InputDevice* CreateMouse(int bufferSize) = 0;
  // The joysticks attached now, numbered 0 up in a fixed order.
  virtual int JoystickCount() = 0;
  virtual Joystick* CreateJoystick(int index, int bufferSize) = 0;
  virtual void ReleaseDevice(InputDevice* device) = 0;
  virtual void Close() = 0;

  // The system joystick driver outside the buffered devices: reload its configuration, and
  // ask for the position of joystick `id` (false without one).
  virtual void ReloadJoystickConfiguration() = 0;
  virtual bool QueryJoystickPosition(int id) = 0;
};

}  // namespace platform
