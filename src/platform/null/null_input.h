#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/input/input.h"

namespace platform {

class NullInput;

// A device whose records the test pushes. The same class stands for keyboard, mouse and
// joysticks; joystick settings are recorded.
class NullInputDevice : public Joystick {
 public:
  explicit NullInputDevice(NullInput& owner) : owner_(owner) {}

  bool Acquire() override;
  void Unacquire() override;
  void Poll() override { ++polls; }
  int Read(InputRecord* out, int room) override;
  bool SetRange(uint32_t axis, int32_t min, int32_t max) override;
  bool SetDeadZone(uint32_t axis, uint32_t tenThousandths) override;

  // Test side. A record stamped with the clock now and the next sequence number; kept only
  // while the device is acquired, as a real one does.
  void Push(uint32_t offset, uint32_t data);
  void PushAt(uint32_t offset, uint32_t data, uint32_t timeStamp);
  void Press(uint32_t offset) { Push(offset, kPressed); }
  void Release(uint32_t offset) { Push(offset, 0); }
  // The acquisition is lost (another program took the device): reads fail until Acquire.
  void LoseAcquisition() { acquired = false; }

  bool created = false;
  bool released = false;
  bool acquired = false;
  bool failAcquire = false;    // Acquire answers false
  bool failConfigure = false;  // SetRange and SetDeadZone answer false
  int bufferSize = 0;
  std::deque<InputRecord> buffer;
  int acquires = 0;
  int unacquires = 0;
  int polls = 0;
  int reads = 0;
  std::map<uint32_t, std::pair<int32_t, int32_t>> ranges;
  std::map<uint32_t, uint32_t> deadZones;

 private:
  NullInput& owner_;
};

// The null input system: a keyboard, a mouse and the joysticks a test attaches.
class NullInput : public Input {
 public:
  explicit NullInput(Clock& clock) : clock_(clock), keyboard(*this), mouse(*this) {}

  bool Open() override;
  InputDevice* CreateKeyboard(int bufferSize) override;
  InputDevice* CreateMouse(int bufferSize) override;
  int JoystickCount() override { return static_cast<int>(joysticks.size()); }
  Joystick* CreateJoystick(int index, int bufferSize) override;
  void ReleaseDevice(InputDevice* device) override;
  void Close() override { closed = true; }
  void ReloadJoystickConfiguration() override { ++configurationReloads; }
  bool QueryJoystickPosition(int id) override;

  // Test side.
  NullInputDevice& AttachJoystick();
  uint32_t Now() { return clock_.Now(); }
  uint32_t NextSequence() { return nextSequence++; }

  bool failOpen = false;
  bool failKeyboard = false;
  bool failMouse = false;
  std::vector<int> failJoysticks;  // indices whose creation fails
  bool opened = false;
  bool closed = false;
  int configurationReloads = 0;
  std::vector<int> positionQueries;
  uint32_t nextSequence = 1;

 private:
  Clock& clock_;

 public:
  NullInputDevice keyboard;
  NullInputDevice mouse;
  std::vector<std::unique_ptr<NullInputDevice>> joysticks;
};

}  // namespace platform
