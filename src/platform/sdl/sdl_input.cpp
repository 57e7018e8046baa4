#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/sdl/sdl_keys.h"

namespace platform::sdl {
namespace {

// A device's buffer: records are kept only while it is acquired, the oldest dropped first when
// it is full. SDL adds records on whichever thread queues an event while the game reads them:
// both sides cross under the input system's one lock (`Add` is called with it held). SDL is
// never called with that lock held, since SDL's own joystick lock is held while it hands over
// events.
class SdlDevice : public Joystick {
 public:
  SdlDevice(std::mutex& lock, int bufferSize)
      : lock_(lock), capacity_(static_cast<size_t>(std::max(bufferSize, 1))) {}

  bool Acquire() override {
    if (!Attached()) return false;
    std::lock_guard g(lock_);
    acquired_ = true;
    return true;
  }
  void Unacquire() override {
    std::lock_guard g(lock_);
    acquired_ = false;
    buffer_.clear();
  }
  int Read(InputRecord* out, int room) override {
    bool attached = Attached();
    std::lock_guard g(lock_);
    if (!acquired_ || !attached) {
      acquired_ = false;
      return -1;
    }
    int n = 0;
    while (n < room && !buffer_.empty()) {
      out[n++] = buffer_.front();
      buffer_.pop_front();
    }
    return n;
  }
  bool SetRange(uint32_t, int32_t, int32_t) override { return false; }
  bool SetDeadZone(uint32_t, uint32_t) override { return false; }

  void Add(uint32_t offset, uint32_t data, uint32_t time, uint32_t sequence) {
    if (!acquired_) return;
    if (buffer_.size() >= capacity_) buffer_.pop_front();
    buffer_.push_back({offset, data, time, sequence});
  }

 protected:
  virtual bool Attached() const { return true; }

  std::mutex& lock_;

 private:
  size_t capacity_;
  std::deque<InputRecord> buffer_;
  bool acquired_ = false;
};

// How one joystick axis reports: its range and dead zone.
struct AxisScale {
  int32_t min = joystick::kDefaultRangeMin;
  int32_t max = joystick::kDefaultRangeMax;
  uint32_t deadZone = 0;  // ten-thousandths of the travel from the centre

  int32_t Apply(Sint16 raw) const {
    double n = raw >= 0 ? raw / 32767.0 : raw / 32768.0;  // -1 .. 1
    double dz = deadZone / 10000.0;
    double m = 0;
    if (std::abs(n) > dz && dz < 1) m = std::copysign((std::abs(n) - dz) / (1 - dz), n);
    double centre = (static_cast<double>(min) + max) / 2;
    double half = (static_cast<double>(max) - min) / 2;
    return static_cast<int32_t>(std::lround(centre + m * half));
  }
};

// SDL axes 0-5 are x, y, z and the three rotations, 6 and 7 the sliders.
constexpr int kAxes = 8;

int AxisSlot(uint32_t offset) {
  if (offset % 4 != 0 || offset > joystick::kSlider1) return -1;
  return static_cast<int>(offset / 4);
}

uint32_t HatDirection(Uint8 hat) {
  switch (hat) {
    case SDL_HAT_UP:
      return 0;
    case SDL_HAT_RIGHTUP:
      return 4500;
    case SDL_HAT_RIGHT:
      return 9000;
    case SDL_HAT_RIGHTDOWN:
      return 13500;
    case SDL_HAT_DOWN:
      return 18000;
    case SDL_HAT_LEFTDOWN:
      return 22500;
    case SDL_HAT_LEFT:
      return 27000;
    case SDL_HAT_LEFTUP:
      return 31500;
    default:
      return kHatCentred;
  }
}

class SdlJoystick : public SdlDevice {
 public:
  SdlJoystick(std::mutex& lock, SDL_Joystick* js, int bufferSize)
      : SdlDevice(lock, bufferSize), js_(js), id_(SDL_JoystickInstanceID(js)) {
    for (int a = 0; a < kAxes; ++a) last_[a] = Current(a);
    for (int h = 0; h < joystick::kHats; ++h)
      hats_[h] =
          h < SDL_JoystickNumHats(js_) ? HatDirection(SDL_JoystickGetHat(js_, h)) : kHatCentred;
  }
  ~SdlJoystick() override { SDL_JoystickClose(js_); }

  SDL_JoystickID Id() const { return id_; }
  // With the lock held, from the watch.
  void Removed() { removed_ = true; }

  // Not under the lock: the update hands SDL's events to the watch, which takes it.
  void Poll() override { SDL_JoystickUpdate(); }
  bool SetRange(uint32_t axis, int32_t min, int32_t max) override {
    int a = AxisSlot(axis);
    if (a < 0 || min >= max) return false;
    Sint16 raw = Raw(a);
    std::lock_guard g(lock_);
    scale_[a].min = min;
    scale_[a].max = max;
    last_[a] = scale_[a].Apply(raw);
    return true;
  }
  bool SetDeadZone(uint32_t axis, uint32_t tenThousandths) override {
    int a = AxisSlot(axis);
    if (a < 0 || tenThousandths > 10000) return false;
    Sint16 raw = Raw(a);
    std::lock_guard g(lock_);
    scale_[a].deadZone = tenThousandths;
    last_[a] = scale_[a].Apply(raw);
    return true;
  }

  // Records only what changes as the scripts see it: an axis moving inside its dead zone
  // gives nothing.
  void OnAxis(int axis, Sint16 raw, uint32_t time, uint32_t sequence) {
    if (axis < 0 || axis >= kAxes) return;
    int32_t v = scale_[axis].Apply(raw);
    if (v == last_[axis]) return;
    last_[axis] = v;
    Add(static_cast<uint32_t>(4 * axis), static_cast<uint32_t>(v), time, sequence);
  }
  void OnHat(int hat, Uint8 value, uint32_t time, uint32_t sequence) {
    if (hat < 0 || hat >= joystick::kHats) return;
    uint32_t d = HatDirection(value);
    if (d == hats_[hat]) return;
    hats_[hat] = d;
    Add(joystick::kHat0 + 4 * static_cast<uint32_t>(hat), d, time, sequence);
  }
  void OnButton(int button, bool down, uint32_t time, uint32_t sequence) {
    if (button < 0 || button >= joystick::kButtons) return;
    Add(joystick::kButton0 + static_cast<uint32_t>(button), down ? kPressed : 0, time, sequence);
  }

 protected:
  bool Attached() const override { return !removed_ && SDL_JoystickGetAttached(js_); }

 private:
  Sint16 Raw(int a) const { return a < SDL_JoystickNumAxes(js_) ? SDL_JoystickGetAxis(js_, a) : 0; }
  int32_t Current(int a) const { return scale_[a].Apply(Raw(a)); }

  SDL_Joystick* js_;
  SDL_JoystickID id_;
  std::atomic<bool> removed_{false};
  std::array<AxisScale, kAxes> scale_{};
  std::array<int32_t, kAxes> last_{};
  std::array<uint32_t, joystick::kHats> hats_{};
};

int MouseButtonOf(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    case SDL_BUTTON_X1:
      return 3;
    default:
      return -1;
  }
}

class SdlInput : public Input {
 public:
  explicit SdlInput(Clock& clock) : clock_(clock) {}
  ~SdlInput() override { Close(); }

  bool Open() override {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
    // Activation is ours to follow (the devices are acquired while the game is active), so
    // SDL must not drop joystick events of its own accord.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    joysticksUp_ = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    SDL_AddEventWatch(&SdlInput::Watch, this);
    open_ = true;
    return true;
  }

  InputDevice* CreateKeyboard(int bufferSize) override {
    if (!open_) return nullptr;
    std::lock_guard lock(mutex_);
    keyboard_ = std::make_unique<SdlDevice>(mutex_, bufferSize);
    return keyboard_.get();
  }
  InputDevice* CreateMouse(int bufferSize) override {
    if (!open_) return nullptr;
    std::lock_guard lock(mutex_);
    mouse_ = std::make_unique<SdlDevice>(mutex_, bufferSize);
    return mouse_.get();
  }
  int JoystickCount() override { return open_ && joysticksUp_ ? SDL_NumJoysticks() : 0; }
  Joystick* CreateJoystick(int index, int bufferSize) override {
    if (index < 0 || index >= JoystickCount()) return nullptr;
    SDL_Joystick* js = SDL_JoystickOpen(index);
    if (!js) return nullptr;
    auto joystick = std::make_unique<SdlJoystick>(mutex_, js, bufferSize);
    SdlJoystick* made = joystick.get();
    std::lock_guard lock(mutex_);
    joysticks_.push_back(std::move(joystick));
    return made;
  }
  void ReleaseDevice(InputDevice* device) override {
    if (!device) return;
    // Taken out under the lock, closed after it (closing a joystick calls SDL).
    std::unique_ptr<InputDevice> gone;
    {
      std::lock_guard lock(mutex_);
      if (keyboard_.get() == device) gone = std::move(keyboard_);
      if (mouse_.get() == device) gone = std::move(mouse_);
      auto it = std::find_if(joysticks_.begin(), joysticks_.end(),
                             [device](const auto& j) { return j.get() == device; });
      if (it != joysticks_.end()) {
        gone = std::move(*it);
        joysticks_.erase(it);
      }
    }
  }
  void Close() override {
    if (!open_) return;
    SDL_DelEventWatch(&SdlInput::Watch, this);
    std::vector<std::unique_ptr<SdlJoystick>> joysticks;
    {
      std::lock_guard lock(mutex_);
      keyboard_.reset();
      mouse_.reset();
      joysticks.swap(joysticks_);
    }
    joysticks.clear();
    if (joysticksUp_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    joysticksUp_ = false;
    open_ = false;
  }

  // SDL keeps its list of joysticks and their calibration current by itself.
  void ReloadJoystickConfiguration() override {}
  bool QueryJoystickPosition(int id) override { return id >= 0 && id < JoystickCount(); }

 private:
  static int Watch(void* self, SDL_Event* event) {
    static_cast<SdlInput*>(self)->OnEvent(*event);
    return 1;
  }

  SdlJoystick* JoystickById(SDL_JoystickID id) {
    for (auto& j : joysticks_)
      if (j->Id() == id) return j.get();
    return nullptr;
  }

  void OnEvent(const SDL_Event& e) {
    std::lock_guard lock(mutex_);
    uint32_t now = 0;
    auto stamp = [&] {
      // SDL stamps an event when the desktop hands it over; the game's clock is read later,
      // when the event is pumped. Date the record back by that delay.
      uint32_t delay = SDL_GetTicks() - e.common.timestamp;
      now = clock_.Now() - (delay < 1000 ? delay : 0);
      return sequence_++;
    };
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (!keyboard_ || e.key.repeat) break;
        int code = KeyCodeOf(e.key.keysym.scancode);
        if (code == 0) break;
        uint32_t seq = stamp();
        keyboard_->Add(static_cast<uint32_t>(code), e.type == SDL_KEYDOWN ? kPressed : 0, now, seq);
        break;
      }
      case SDL_MOUSEMOTION: {
        if (!mouse_ || (e.motion.xrel == 0 && e.motion.yrel == 0)) break;
        uint32_t seq = stamp();
        if (e.motion.xrel) mouse_->Add(mouse::kX, static_cast<uint32_t>(e.motion.xrel), now, seq);
        if (e.motion.yrel) mouse_->Add(mouse::kY, static_cast<uint32_t>(e.motion.yrel), now, seq);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int b = MouseButtonOf(e.button.button);
        if (!mouse_ || b < 0) break;
        uint32_t seq = stamp();
        mouse_->Add(mouse::kButton0 + static_cast<uint32_t>(b),
                    e.type == SDL_MOUSEBUTTONDOWN ? kPressed : 0, now, seq);
        break;
      }
      case SDL_MOUSEWHEEL: {
        int y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        if (!mouse_ || y == 0) break;
        uint32_t seq = stamp();
        mouse_->Add(mouse::kWheel, static_cast<uint32_t>(y * 120), now, seq);
        break;
      }
      case SDL_JOYAXISMOTION:
        if (auto* j = JoystickById(e.jaxis.which)) {
          uint32_t seq = stamp();
          j->OnAxis(e.jaxis.axis, e.jaxis.value, now, seq);
        }
        break;
      case SDL_JOYHATMOTION:
        if (auto* j = JoystickById(e.jhat.which)) {
          uint32_t seq = stamp();
          j->OnHat(e.jhat.hat, e.jhat.value, now, seq);
        }
        break;
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP:
        if (auto* j = JoystickById(e.jbutton.which)) {
          uint32_t seq = stamp();
          j->OnButton(e.jbutton.button, e.type == SDL_JOYBUTTONDOWN, now, seq);
        }
        break;
      case SDL_JOYDEVICEREMOVED:
        if (auto* j = JoystickById(e.jdevice.which)) j->Removed();
        break;
      default:
        break;
    }
  }

  Clock& clock_;
  bool open_ = false;
  bool joysticksUp_ = false;
  std::mutex mutex_;  // SDL may call the watch from whichever thread queues an event
  uint32_t sequence_ = 1;
  std::unique_ptr<SdlDevice> keyboard_;
  std::unique_ptr<SdlDevice> mouse_;
  std::vector<std::unique_ptr<SdlJoystick>> joysticks_;
};

}  // namespace

std::unique_ptr<Input> MakeSdlInput(Clock& clock) { return std::make_unique<SdlInput>(clock); }

}  // namespace platform::sdl
