/*
 * Simulates input devices in memory: a test pushes records into a device, and Read hands them out
 * oldest first while that device is acquired. Creating a device hands out an object the NullInput
 * keeps and clears its released mark, which would otherwise make Acquire fail. Sequence numbers
 * come from that shared owner, so records of different devices can be put in one order.
 */
#include "platform/null/null_input.h"

#include <algorithm>

namespace platform {

bool NullInputDevice::Acquire() {
  ++acquires;
  if (failAcquire || released) return false;
  acquired = true;
  return true;
}

void NullInputDevice::Unacquire() {
  ++unacquires;
  acquired = false;
}

// Answers -1 without the acquisition, as distinct from 0 for an empty buffer. Losing the
// acquisition keeps the buffered records, which can be read after the next Acquire.
int NullInputDevice::Read(InputRecord* out, int room) {
  ++reads;
  if (!acquired) return -1;
  int n = 0;
  while (n < room && !buffer.empty()) {
    out[n++] = buffer.front();
    buffer.pop_front();
  }
  return n;
}

bool NullInputDevice::SetRange(uint32_t axis, int32_t min, int32_t max) {
  if (failConfigure) return false;
  ranges[axis] = {min, max};
  return true;
}

bool NullInputDevice::SetDeadZone(uint32_t axis, uint32_t tenThousandths) {
  if (failConfigure) return false;
  deadZones[axis] = tenThousandths;
  return true;
}

void NullInputDevice::Push(uint32_t offset, uint32_t data) { PushAt(offset, data, owner_.Now()); }

void NullInputDevice::PushAt(uint32_t offset, uint32_t data, uint32_t timeStamp) {
  // Returning before NextSequence means a dropped record leaves no gap in the numbering.
  if (!acquired) return;
  // Adding comes before trimming, so the oldest records go: with bufferSize 2, a third push leaves
  // the second and third. Zero or less sets no limit.
  buffer.push_back({offset, data, timeStamp, owner_.NextSequence()});
  while (bufferSize > 0 && buffer.size() > static_cast<size_t>(bufferSize)) buffer.pop_front();
}

bool NullInput::Open() {
  if (failOpen) return false;
  opened = true;
  closed = false;
  return true;
}

InputDevice* NullInput::CreateKeyboard(int bufferSize) {
  if (failKeyboard) return nullptr;
  keyboard.created = true;
  keyboard.released = false;
  keyboard.bufferSize = bufferSize;
  return &keyboard;
}

InputDevice* NullInput::CreateMouse(int bufferSize) {
  if (failMouse) return nullptr;
  mouse.created = true;
  mouse.released = false;
  mouse.bufferSize = bufferSize;
  return &mouse;
}

Joystick* NullInput::CreateJoystick(int index, int bufferSize) {
  if (index < 0 || index >= JoystickCount()) return nullptr;
  if (std::find(failJoysticks.begin(), failJoysticks.end(), index) != failJoysticks.end())
    return nullptr;
  NullInputDevice& j = *joysticks[static_cast<size_t>(index)];
  j.created = true;
  j.released = false;
  j.bufferSize = bufferSize;
  return &j;
}

void NullInput::ReleaseDevice(InputDevice* device) {
  // The cast is unchecked, so the device must be a NullInputDevice; null does nothing. The object
  // itself lives on.
  if (auto* d = static_cast<NullInputDevice*>(device)) {
    d->acquired = false;
    d->released = true;
  }
}

bool NullInput::QueryJoystickPosition(int id) {
  positionQueries.push_back(id);
  return id >= 0 && id < JoystickCount();
}

NullInputDevice& NullInput::AttachJoystick() {
  // Each device has its own allocation, so earlier references stay valid when the vector grows.
  joysticks.push_back(std::make_unique<NullInputDevice>(*this));
  return *joysticks.back();
}

}  // namespace platform
