#pragma once
#include <string>

#include "platform/window/messages.h"

namespace platform {

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct DesktopInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;  // a desktop with 4-byte pixels counts as 32 bits
};

// What the shell asks for when it creates its main window.
struct WindowSpec {
  bool popup = false;  // borderless, covering the desktop (full screen or desktop-size window)
  bool fullScreen = false;
  int x = 0;  // outer position on the desktop, used for a captioned window
  int y = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  std::string captionUtf8;
};

// The main window and its message queue. Posted messages come back first, then whatever
// the desktop reported, translated into window messages. Everything here runs on the main
// thread.
class Window {
 public:
  virtual ~Window() = default;

  virtual DesktopInfo Desktop() = 0;
  virtual bool Create(const WindowSpec& spec) = 0;
  virtual bool Exists() const = 0;
  virtual void Destroy() = 0;
  virtual void SetTitle(const std::string& utf8) = 0;

  // Removes the next message; false when the queue is empty.
  virtual bool PeekMessage(Msg& out) = 0;
  // Blocks until a message is available (returns at once when one is queued), or for a
  // fraction of a second at most, so the main loop still sees a stop signal.
  virtual void WaitMessage() = 0;
  virtual void PostMessage(const Msg& msg) = 0;
  virtual void PostQuitMessage(int exitCode) = 0;

  // Cursor, in desktop coordinates.
  virtual void ShowCursor(bool show) = 0;
  virtual void SetCursorHiddenOverWindow(bool hidden) = 0;  // SetCursor(NULL) in full screen
  virtual Point GetCursorPos() = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  virtual void ClipCursor(const Rect* rect) = 0;  // nullptr releases the clip

  // Negative while the virtual key is held (the high bit of GetKeyState).
  virtual short GetKeyState(int virtualKey) = 0;

  // Switches text input, and with it any input method, off for the window: the game reads
  // keys, never composed text.
  virtual void DisableTextInput() = 0;
};

// What the desktop tells a window as it is created and shown: its size, its place, that it
// is active, and that it wants painting. Both window implementations post these.
void PostCreationMessages(Window& w, int clientX, int clientY, int clientWidth, int clientHeight);

}  // namespace platform
