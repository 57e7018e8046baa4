/*
 * Gathers buffered device records into one fixed queue per poll and hands them out one at a time
 * as events. Init opens the devices, PollInput refills the queue from them, and NextInputEvent
 * walks it by ReadPosition until the next poll starts over. Records that enter the queue also
 * update Held, the account of what is down or off centre. SetActive relies on that account: it
 * only marks a release as pending, and the next poll turns the held inputs into release records.
 */
#include "media/input/mo_system.h"

#include <algorithm>

#include "engine.h"
#include "media/desktop_window.h"
#include "media/error_box.h"
#include "media/music/mo_music.h"

namespace moSystem {
namespace {

using platform::InputRecord;

// The centring joystick axes get a signed range and the stick axes a dead zone; the sliders
// keep the device's own range.
constexpr uint32_t kRangedAxes[] = {platform::joystick::kX,    platform::joystick::kY,
                                    platform::joystick::kZ,    platform::joystick::kRotX,
                                    platform::joystick::kRotY, platform::joystick::kRotZ};
constexpr uint32_t kDeadZoneAxes[] = {platform::joystick::kX, platform::joystick::kY,
                                      platform::joystick::kZ};
constexpr uint32_t kDeadZone = 5000;
constexpr int32_t kAxisRange = 1000;

// First codes of the ranges TrackHeld tests, already in the event code space: mouse button 0 has
// offset 12, so its code is 256 + 12 = 268.
constexpr uint16_t kMouseButtonFirst = kMouseButtonCodeBase + platform::mouse::kButton0;
constexpr uint16_t kJoystickButtonFirst = kJoystickButtonCodeBase + platform::joystick::kButton0;
constexpr uint16_t kJoystickHatFirst = kJoystickAxisCodeBase + platform::joystick::kHat0;

// Stops at the first setting the device refuses; Init then gives that joystick back and goes on to
// the next one.
bool ConfigureJoystick(platform::Joystick& j) {
  for (uint32_t axis : kDeadZoneAxes)
    if (!j.SetDeadZone(axis, kDeadZone)) return false;
  for (uint32_t axis : kRangedAxes)
    if (!j.SetRange(axis, -kAxisRange, kAxisRange)) return false;
  return true;
}

// Can be called repeatedly, since empty slots are skipped and each pointer is cleared after its
// release. It leaves Ready and the queue alone, so callers close the input system themselves,
// after the devices are gone.
void ReleaseDevices(Engine& e) {
  State& s = e.input;
  platform::Input* in = e.platform.input.get();
  auto drop = [&](platform::InputDevice*& d) {
    if (!d) return;
    d->Unacquire();
    if (in) in->ReleaseDevice(d);
    d = nullptr;
  };
  drop(s.Keyboard);
  drop(s.Mouse);
  for (auto*& j : s.Joysticks) {
    // `drop` takes a reference to a base pointer, which a Joystick* cannot bind to, so a copy is
    // dropped and the slot is cleared by hand.
    platform::InputDevice* d = j;
    drop(d);
    j = nullptr;
  }
  s.JoystickCount = 0;
  s.InputDeviceMask = 0;
  s.MouseDevice = false;
}

// Remembers what the layer hands out as held, so a deactivation can let it go.
void TrackHeld(State& s, uint32_t code, uint8_t device, uint32_t data) {
  HeldInput& h = s.Held;
  bool pressed = (data & platform::kPressed) != 0;
  if (code < 256) {
    h.Keys[code] = pressed;
  } else if (code >= kMouseButtonFirst && code < kMouseButtonFirst + platform::mouse::kButtons) {
    uint32_t bit = 1u << (code - kMouseButtonFirst);
    h.MouseButtons = pressed ? h.MouseButtons | bit : h.MouseButtons & ~bit;
  } else if (device >= 1 && device <= kMaxJoysticks) {
    // Devices are numbered from 1 in events, with 0 for keyboard and mouse, while the held arrays
    // count from 0.
    int slot = device - 1;
    if (code >= kJoystickButtonFirst &&
        code < kJoystickButtonFirst + platform::joystick::kButtons) {
      uint32_t bit = 1u << (code - kJoystickButtonFirst);
      uint32_t& b = h.JoystickButtons[slot];
      b = pressed ? b | bit : b & ~bit;
    } else if (code >= kJoystickAxisCodeBase && code < kJoystickAxisCodeBase + 24) {
      // Codes 8192 to 8215 are the six centring axes, four apart: 8204 gives (8204 - 8192) / 4 =
      // 3, the x rotation. The sliders that follow have no centre to return to and are not
      // tracked.
      h.AxesOff[slot][(code - kJoystickAxisCodeBase) / 4] = static_cast<int32_t>(data) != 0;
    } else if (code >= kJoystickHatFirst &&
               code < kJoystickHatFirst + 4 * platform::joystick::kHats) {
      // A hat is centred when the low word is 0xFFFF; 0 is a direction and counts as off centre.
      h.HatsOff[slot][(code - kJoystickHatFirst) / 4] = (data & 0xFFFF) != 0xFFFF;
    }
  }
}

// Adds one record to the queue; false when it is full.
bool Enqueue(State& s, uint32_t code, uint8_t device, uint32_t data, uint32_t time) {
  // A refused record must not reach TrackHeld: a release that found no room leaves its input
  // marked as held, so a later poll can try again.
  if (s.QueueCount >= kQueueSize) return false;
  s.Queue[s.QueueCount] = {code, data, time, 0};
  s.QueueDevice[s.QueueCount] = device;
  ++s.QueueCount;
  TrackHeld(s, code, device, data);
  return true;
}

// Where held input comes from: the keyboard, the mouse or joystick slot 0-15.
constexpr int kKeyboardSource = -2;
constexpr int kMouseSource = -1;

// Queues the releases of everything one source holds; false when the queue filled first (the
// rest stays held and goes out with a later poll).
bool QueueReleasesOf(State& s, int source, uint32_t t) {
  // Each queued release passes through TrackHeld and clears its own mark, so a call cut short by a
  // full queue is resumed by the next one without repeats. Hats need the centred value here,
  // because 0 would mark them as held again.
  HeldInput& h = s.Held;
  if (source == kKeyboardSource) {
    for (uint32_t k = 0; k < 256; ++k)
      if (h.Keys[k] && !Enqueue(s, k, 0, 0, t)) return false;
  } else if (source == kMouseSource) {
    for (int b = 0; b < platform::mouse::kButtons; ++b)
      if ((h.MouseButtons >> b & 1) && !Enqueue(s, kMouseButtonFirst + b, 0, 0, t)) return false;
  } else if (source >= 0 && source < kMaxJoysticks) {
    auto j = static_cast<size_t>(source);
    auto device = static_cast<uint8_t>(source + 1);
    for (int b = 0; b < platform::joystick::kButtons; ++b)
      if ((h.JoystickButtons[j] >> b & 1) && !Enqueue(s, kJoystickButtonFirst + b, device, 0, t))
        return false;
    for (int a = 0; a < 6; ++a)
      if (h.AxesOff[j][a] && !Enqueue(s, kJoystickAxisCodeBase + 4 * a, device, 0, t)) return false;
    for (int a = 0; a < platform::joystick::kHats; ++a)
      if (h.HatsOff[j][a] &&
          !Enqueue(s, kJoystickHatFirst + 4 * a, device, platform::kHatCentred, t))
        return false;
  }
  return true;
}

// After a deactivation the devices never report the releases of what was held when the
// application lost them: hand those releases out first, so no key or button stays down.
void QueueReleases(State& s) {
  // The sources run from -2 (keyboard) over -1 (mouse) to joystick slot 15. Leaving early on a
  // full queue keeps ReleasePending set, so the next poll carries on.
  for (int source = kKeyboardSource; source < kMaxJoysticks; ++source)
    if (!QueueReleasesOf(s, source, s.DeactivatedAt)) return;
  s.ReleasePending = false;
}

// Reads one device into the rest of the queue. A device that cannot be read (its acquisition
// was lost) is acquired again and read once more; failing that it gives nothing this turn.
// What happened while it was lost never arrives, so what it held is released first. Returns
// the index of the device's own first record.
int ReadDevice(Engine& e, platform::InputDevice& d, int source) {
  State& s = e.input;
  int first = s.QueueCount;
  int room = kQueueSize - first;
  if (room <= 0) return first;
  int n = d.Read(&s.Queue[static_cast<size_t>(first)], room);
  // A negative count means the read failed. The releases go in ahead of the second read and take
  // up room, so the start and room are worked out anew: with first at 10 and three releases, the
  // device's records start at 13 with room for 243.
  if (n < 0) {
    QueueReleasesOf(s, source, e.platform.clock->Now());
    d.Acquire();
    first = s.QueueCount;
    room = kQueueSize - first;
    n = room > 0 ? d.Read(&s.Queue[static_cast<size_t>(first)], room) : 0;
  }
  // The clamp turns a second failure, again a negative count, into no records.
  s.QueueCount = first + std::clamp(n, 0, room);
  return first;
}

// Buttons and axes go to separate ranges: offset 12, button 0, becomes 268, and offset 8, the
// wheel, becomes 4104.
uint16_t MouseCode(uint32_t offset) {
  bool button = offset >= platform::mouse::kButton0 &&
                offset < platform::mouse::kButton0 + platform::mouse::kButtons;
  return static_cast<uint16_t>((button ? kMouseButtonCodeBase : kMouseAxisCodeBase) + offset);
}

// The same split for joysticks: offset 48, button 0, becomes 560, and offset 0, the x axis,
// becomes 8192.
uint16_t JoystickCode(uint32_t offset) {
  bool button = offset >= platform::joystick::kButton0 &&
                offset < platform::joystick::kButton0 + platform::joystick::kButtons;
  return static_cast<uint16_t>((button ? kJoystickButtonCodeBase : kJoystickAxisCodeBase) + offset);
}

// Relies on the code ranges being disjoint: 256 to 511 are mouse buttons, 4096 to 8191 mouse axes,
// and what remains from 512 up belongs to joysticks.
uint8_t KindOf(uint16_t code) {
  if (code < 256) return kInputKeyboard;
  if (code < 512 || (code >= 4096 && code < 8192)) return kInputMouse;
  return kInputJoystick;
}

}  // namespace

int Init(Engine& e) {
  State& s = e.input;
  platform::Input* in = e.platform.input.get();
  ReleaseDevices(e);  // a second start must not leave the first one's devices behind
  s.Ready = in && in->Open();
  // Each step runs only if the one before succeeded, so a null Mouse below stands for a failure of
  // any of the three, and one branch undoes whatever was opened.
  if (s.Ready) s.Keyboard = in->CreateKeyboard(kDeviceBufferSize);
  if (s.Keyboard) s.Mouse = in->CreateMouse(kDeviceBufferSize);
  if (!s.Mouse) {
    ReleaseDevices(e);
    if (s.Ready) in->Close();
    s.Ready = false;
    ShowError(e, "moSystem::Init", "DirectInputが使用できません");
    return 0;
  }

  int attached = in->JoystickCount();
  for (int i = 0; i < attached && s.JoystickCount < kMaxJoysticks; ++i) {
    platform::Joystick* j = in->CreateJoystick(i, kDeviceBufferSize);
    if (!j) continue;
    if (!ConfigureJoystick(*j)) {
      in->ReleaseDevice(j);
      continue;
    }
    // The slot number advances only for a joystick that was kept, so slots have no gaps: if the
    // second of three is refused, the third takes slot 1 and reports as device 2.
    s.Joysticks[static_cast<size_t>(s.JoystickCount++)] = j;
  }

  s.InputDeviceMask = kKeyboardRead | kMouseRead | (s.JoystickCount > 0 ? kJoysticksRead : 0u);
  s.MouseDevice = true;
  s.QueueCount = 0;
  s.ReadPosition = -1;
  // From now on system keys (Alt+Enter, Alt+F4) reach the window procedure.
  e.shell.SysKeyPolicy = 1;
  if (e.shell.FullScreenFlag) ClipCursorToWindow(e);
  return 1;
}

// Events not yet taken from the last poll are dropped. Pending releases are queued before the
// activity test, so they go out even while the application is inactive, and ahead of new records.
void PollInput(Engine& e) {
  State& s = e.input;
  s.QueueCount = 0;
  s.ReadPosition = -1;
  if (s.ReleasePending) QueueReleases(s);
  if (!e.shell.AppActive) return;

  // Rewrites only the records the device itself delivered, from the index ReadDevice returned;
  // releases queued before it already carry their final code and device. TrackHeld must see the
  // new code, or mouse button 0 at offset 12 would pass for key 12.
  auto recode = [&](int first, uint8_t device, uint16_t (*code)(uint32_t)) {
    for (int i = first; i < s.QueueCount; ++i) {
      InputRecord& r = s.Queue[static_cast<size_t>(i)];
      r.offset = code ? code(r.offset) : r.offset;
      s.QueueDevice[static_cast<size_t>(i)] = device;
      TrackHeld(s, r.offset, device, r.data);
    }
  };
  if ((s.InputDeviceMask & kKeyboardRead) && s.Keyboard)
    recode(ReadDevice(e, *s.Keyboard, kKeyboardSource), 0, nullptr);
  if ((s.InputDeviceMask & (kMouseRead | kMouseReadAlt)) && s.Mouse && s.QueueCount < kQueueSize)
    recode(ReadDevice(e, *s.Mouse, kMouseSource), 0, MouseCode);
  if (s.InputDeviceMask & kJoysticksRead) {
    for (int slot = 0; slot < kMaxJoysticks; ++slot) {
      platform::Joystick* j = s.Joysticks[static_cast<size_t>(slot)];
      if (!j || s.QueueCount >= kQueueSize) continue;
      j->Poll();
      recode(ReadDevice(e, *j, slot), static_cast<uint8_t>(slot + 1), JoystickCode);
    }
  }
}

int NextInputEvent(Engine& e, int flag) {
  State& s = e.input;
  // The position may go one past QueueCount. On an empty queue it moves from 0 to 1 on the second
  // call, which keeps the end event below from being given twice per poll.
  if (s.ReadPosition <= s.QueueCount) ++s.ReadPosition;
  if (s.ReadPosition < s.QueueCount) {
    auto i = static_cast<size_t>(s.ReadPosition);
    const InputRecord& r = s.Queue[i];
    InputEvent& ev = s.Event;
    ev.code = static_cast<uint16_t>(r.offset);
    ev.kind = KindOf(ev.code);
    ev.device = s.QueueDevice[i];
    // Codes from 4096 up are axes and keep their signed value; keys and buttons are reduced to 1
    // or 0.
    ev.value =
        ev.code > 4095 ? static_cast<int32_t>(r.data) : ((r.data & platform::kPressed) ? 1 : 0);
    // A signed difference: a record stamped after the frame began is simply fresh.
    ev.age = static_cast<float>(static_cast<int32_t>(e.shell.FrameNow - r.timeStamp) * 0.001);
    return 1;
  }
  if (flag == 1 && s.QueueCount == 0 && s.ReadPosition == 0) {
    s.Event = InputEvent{kInputNone, 0, kEndOfQueueCode, 0, 0.0f};
    return 1;
  }
  return 0;
}

void SetActive(Engine& e, int active) {
  State& s = e.input;
  int previous = e.shell.AppActive;
  e.shell.AppActive = active;
  // The call is a toggle, so it must run only when the state changes; a repeated activation would
  // otherwise flip the music the wrong way.
  if (previous != active) moMusic::ToggleMediaPauseAll(e);
  if (s.Ready) {
    auto apply = [active](platform::InputDevice* d) {
      if (!d) return;
      if (active)
        d->Acquire();
      else
        d->Unacquire();
    };
    if (s.InputDeviceMask & kKeyboardRead) apply(s.Keyboard);
    if (s.InputDeviceMask & (kMouseRead | kMouseReadAlt)) apply(s.Mouse);
    if (s.InputDeviceMask & kJoysticksRead)
      for (auto* j : s.Joysticks) apply(j);
  }
  // A second deactivation before the releases went out keeps the first time stamp. Becoming active
  // again does not cancel them, since what was released meanwhile is never reported.
  if (!active && !s.ReleasePending) {
    s.ReleasePending = true;
    s.DeactivatedAt = e.platform.clock->Now();
  }
}

// Indices out of range are ignored. The mask may name several logical buttons: mask 5, binary 101,
// writes the value to entries 0 and 2.
void SetMappedButtons(Engine& e, int device, int button, int32_t value) {
  if (device < 0 || device >= kJoystickRecords || button < 0 || button >= kJoystickButtons) return;
  JoystickState& j = e.input.JoystickStates[static_cast<size_t>(device)];
  uint32_t mask = j.ButtonMasks[static_cast<size_t>(button)];
  for (int l = 0; l < kJoystickButtons; ++l)
    if (mask >> l & 1) j.Buttons[static_cast<size_t>(l)] = value;
}

void ResetJoysticks(Engine& e) {
  platform::Input* in = e.platform.input.get();
  if (!in) return;
  in->ReloadJoystickConfiguration();
  for (int id = 0; id < 6; ++id) in->QueryJoystickPosition(id);
}

// Asks the window for the key's state rather than the queue, so the answer does not depend on
// which events have been taken.
bool IsKeyDown(Engine& e, int virtualKey) {
  if (!e.shell.AppActive || virtualKey < 1 || virtualKey > 254) return false;
  return (e.platform.window->GetKeyState(virtualKey) & 0x80) != 0;
}

// Each call advances the state, so a key needs one call per frame. Held for three calls and then
// let go, it gives 1, 3, 3, 2, 0. Deactivation reads as letting go, so a held key still passes
// through 2.
int32_t UpdateKeyState(Engine& e, int virtualKey, int32_t& state) {
  if (IsKeyDown(e, virtualKey))
    state = state == 0 ? 1 : 3;
  else
    state = (state == 1 || state == 3) ? 2 : 0;
  return state;
}

// Devices are released while the input system is still open. Clearing Ready keeps a second call
// from closing it again.
void Release(Engine& e) {
  State& s = e.input;
  ReleaseDevices(e);
  if (s.Ready && e.platform.input) e.platform.input->Close();
  s.Ready = false;
  s.QueueCount = 0;
  s.ReadPosition = -1;
  ReleaseCursorClip(e);
}

}  // namespace moSystem
