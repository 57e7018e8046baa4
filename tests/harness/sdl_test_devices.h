#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/display/surface.h"
#include "platform/window/window.h"

namespace platform::sdl {

// Input that tests of the real input layer make without hardware or a display: a joystick
// made in software, and keyboard and mouse events queued as the desktop would queue them.
// Scancodes are SDL's (the USB usage numbers: A 4, Z 29, Space 44, Right 79, Left 80, Down 81,
// Up 82, left Shift 225, right Shift 229).

class VirtualJoystick {
 public:
  VirtualJoystick(int axes, int buttons, int hats);
  ~VirtualJoystick();
  VirtualJoystick(const VirtualJoystick&) = delete;
  VirtualJoystick& operator=(const VirtualJoystick&) = delete;

  // False when SDL could not attach it.
  bool ok() const { return handle_ != nullptr; }
  // -32768 .. 32767.
  void SetAxis(int axis, int16_t value);
  void SetButton(int button, bool down);
  // Direction bits: 1 up, 2 right, 4 down, 8 left; 0 centred.
  void SetHat(int hat, uint8_t direction);
  // Lets SDL read the new state and queue its events.
  static void Update();

 private:
  int index_ = -1;
  int32_t id_ = -1;
  void* handle_ = nullptr;
};

void InjectKey(int scancode, bool down, bool repeat = false);
void InjectMouseButton(int sdlButton, bool down);  // SDL buttons: 1 left, 2 middle, 3 right
void InjectMouseMotion(int dx, int dy);
void InjectMouseWheel(int notches);
// The pixel (0x00RRGGBB) the window shows at (x, y) of its client area after a present, or
// nothing when its picture cannot be read back here.
std::optional<uint32_t> WindowPixel(Window& window, int x, int y);
// Every pixel (0x00RRGGBB, row by row) the window shows, or nothing when it cannot be read.
std::optional<std::vector<uint32_t>> WindowPixels(Window& window);

// The picture a 16-bit back buffer made in a window of its own when SDL converted its 565
// pixels itself: a 565 streaming texture on the renderer SDL picks first, cleared to black,
// `src` copied to `dest` under a logical size (0 x 0: none), as the display presented before
// it widened the pixels itself. The window's pixels as WindowPixels gives them.
struct SdlConvertedPresent {
  int windowWidth = 0;
  int windowHeight = 0;
  int logicalWidth = 0;
  int logicalHeight = 0;
  Rect src;
  Rect dest;
};
std::optional<std::vector<uint32_t>> PresentAsSdlConverts(const Surface& back565,
                                                          const SdlConvertedPresent& how);

// Drops every queued SDL event (tests without a window never take them).
void DiscardQueuedEvents();
// Whether SDL takes text input (and with it input-method composition).
bool TextInputActive();

}  // namespace platform::sdl
