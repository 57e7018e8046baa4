/*
 * Gives the program a Windows-style message window on top of SDL. SDL events are translated into
 * messages in input_, while messages the program posts itself go to posted_; PeekMessage serves
 * posted_ first and asks SDL for more only when both queues are empty. Everything that needs video
 * goes through EnsureVideo, which starts SDL's video once and remembers the outcome. Cursor and
 * key queries bypass the queues and read SDL's state directly.
 */
#include "platform/sdl/sdl_window.h"

#include <cstdlib>
#include <cstring>

#include "platform/sdl/main_icon.h"
#include "platform/sdl/sdl_keys.h"

namespace platform::sdl {

// An SDL driver without a screen decides at once; otherwise at least one display variable must be
// set and not empty.
bool IsHeadless() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0))
    return true;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (!x || !*x) && (!wayland || !*wayland);
}

bool EnsureVideo() {
  // A failed start is remembered as well, so later calls return false without trying again.
  static int state = 0;  // 0 not tried, 1 up, -1 failed
  if (state == 0) {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    state = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0 ? 1 : -1;
  }
  return state == 1;
}

void PostMediaEvent() {
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  // Translate compares against the same Sint32 cast, so both places must change together.
  event.user.code = static_cast<Sint32>(WM_MEDIA_EVENT);
  SDL_PushEvent(&event);
}

SdlWindow::~SdlWindow() { Destroy(); }

DesktopInfo SdlWindow::Desktop() {
  DesktopInfo info{640, 480, 32};
  if (!EnsureVideo()) return info;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    info.width = mode.w;
    info.height = mode.h;
    int bytes = SDL_BYTESPERPIXEL(mode.format);
    int bits = SDL_BITSPERPIXEL(mode.format);
    // Formats with four bytes per pixel count as 32 bits even if SDL reports 24 because one byte
    // is unused; a 16-bit 5-6-5 desktop stays 16.
    info.bitsPerPixel = bytes == 4 ? 32 : bits;
  }
  return info;
}

bool SdlWindow::Create(const WindowSpec& spec) {
  // An existing window is never replaced: Destroy has to come first.
  if (window_ || !EnsureVideo()) return false;
  Uint32 flags = SDL_WINDOW_HIDDEN;
  int x = spec.x, y = spec.y, w = spec.clientWidth, h = spec.clientHeight;
  if (spec.fullScreen) {
    // Asked for at the desktop's size too: without a window manager nobody else would make
    // the window cover the screen the picture is scaled for.
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    x = y = 0;
    DesktopInfo desktop = Desktop();
    w = desktop.width;
    h = desktop.height;
  } else if (spec.popup) {
    flags |= SDL_WINDOW_BORDERLESS;
    x = y = 0;
  }
  window_ = SDL_CreateWindow(spec.captionUtf8.c_str(), x, y, w, h, flags);
  if (!window_) return false;
  if (SDL_Surface* icon = MakeMainIcon()) {
    SDL_SetWindowIcon(window_, icon);
    // SDL keeps its own copy of the icon, so the surface can be freed here.
    SDL_FreeSurface(icon);
  }
  SDL_ShowWindow(window_);
  // The desktop tells a new window its place, its size and that it is active as it is shown;
  // some window managers (or none, as under a bare X server) never send focus, so say it here.
  int wx = 0, wy = 0, ww = 0, wh = 0;
  SDL_GetWindowPosition(window_, &wx, &wy);
  SDL_GetWindowSize(window_, &ww, &wh);
  PostCreationMessages(*this, wx, wy, ww, wh);
  return true;
}

// Harmless to call twice. Both message queues are left alone, so a quit message posted earlier can
// still be read.
void SdlWindow::Destroy() {
  if (!window_) return;
  SDL_SetWindowMouseRect(window_, nullptr);
  SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void SdlWindow::SetTitle(const std::string& utf8) {
  if (window_) SDL_SetWindowTitle(window_, utf8.c_str());
}

// SDL starts text input with its video; stopping it also closes any input method.
void SdlWindow::DisableTextInput() { SDL_StopTextInput(); }

void SdlWindow::PostQuitMessage(int exitCode) {
  posted_.push_back({WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

void SdlWindow::Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      input_.push_back({WM_CLOSE, 0, 0});
      break;
    case SDL_USEREVENT:
      if (e.user.code == static_cast<Sint32>(WM_MEDIA_EVENT))
        input_.push_back({WM_MEDIA_EVENT, 0, 0});
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MOVED:
          input_.push_back({WM_MOVE, 0, MakePointParam(e.window.data1, e.window.data2)});
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          input_.push_back({WM_SIZE, SIZE_MINIMIZED, 0});
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: {
          int w = 0, h = 0;
          if (window_) SDL_GetWindowSize(window_, &w, &h);
          // Leaving the minimized state and being maximized are both reported as restored, with
          // the window's current size.
          input_.push_back({WM_SIZE, SIZE_RESTORED, MakePointParam(w, h)});
          break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
          input_.push_back({WM_PAINT, 0, 0});
          break;
        case SDL_WINDOWEVENT_CLOSE:
          input_.push_back({WM_CLOSE, 0, 0});
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          input_.push_back({WM_ACTIVATEAPP, 1, 0});
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          input_.push_back({WM_ACTIVATEAPP, 0, 0});
          break;
        case SDL_WINDOWEVENT_ENTER:
          input_.push_back({WM_SETCURSOR, 0, 0});
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int vk = VirtualKeyOf(e.key.keysym.scancode);
      if (vk == 0) break;
      // When Alt itself is released its modifier may already be cleared, so the key is tested too;
      // this keeps its press and release both system key messages.
      bool alt = (e.key.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
      bool down = e.type == SDL_KEYDOWN;
      uint32_t msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
      // Laid out as Windows does: a repeat count of 1 in the low bits, bit 29 for Alt, and bit 30
      // for a key that was already down.
      intptr_t lparam = (e.key.repeat ? 1 << 30 : 0) | (alt ? 1 << 29 : 0) | 1;
      input_.push_back({msg, static_cast<uintptr_t>(vk), lparam});
      break;
    }
    case SDL_MOUSEMOTION:
      input_.push_back({WM_SETCURSOR, 0, 0});
      input_.push_back({WM_MOUSEMOVE, 0, MakePointParam(e.motion.x, e.motion.y)});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // SDL goes on counting quick clicks where Windows starts over after a double click, so
      // clicks 1, 2, 3, 4 become down, double, down, double.
      bool dbl = down && e.button.clicks >= 2 && e.button.clicks % 2 == 0;
      uint32_t msg = 0;
      if (e.button.button == SDL_BUTTON_LEFT)
        msg = down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
      else if (e.button.button == SDL_BUTTON_RIGHT)
        msg = down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
      if (msg) input_.push_back({msg, 0, MakePointParam(e.button.x, e.button.y)});
      break;
    }
    default:
      break;
  }
}

void SdlWindow::PumpEvents() {
  if (!EnsureVideo()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e);
}

bool SdlWindow::PeekMessage(Msg& out) {
  // Translate appends only to input_, so a fresh batch never gets ahead of a posted message.
  if (posted_.empty() && input_.empty()) PumpEvents();
  std::deque<Msg>& q = !posted_.empty() ? posted_ : input_;
  if (q.empty()) return false;
  out = q.front();
  q.pop_front();
  return true;
}

void SdlWindow::WaitMessage() {
  if (!posted_.empty() || !input_.empty()) return;
  if (!EnsureVideo()) {
    // Without video there are no events to wait for; the short sleep keeps a polling message loop
    // from using a whole processor.
    SDL_Delay(10);
    return;
  }
  SDL_Event e;
  // Takes a single event, which may yield no message at all, so the caller must be ready for an
  // empty PeekMessage afterwards.
  if (SDL_WaitEvent(&e)) Translate(e);
}

void SdlWindow::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void SdlWindow::SetCursorHiddenOverWindow(bool hidden) {
  // False changes nothing here; the cursor comes back through ShowCursor.
  if (hidden) SDL_ShowCursor(SDL_DISABLE);
}

Point SdlWindow::GetCursorPos() {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return {x, y};
}

void SdlWindow::SetCursorPos(int x, int y) { SDL_WarpMouseGlobal(x, y); }

void SdlWindow::ClipCursor(const Rect* rect) {
  if (!window_) return;
  if (!rect) {
    SDL_SetWindowMouseRect(window_, nullptr);
    return;
  }
  int wx = 0, wy = 0;
  SDL_GetWindowPosition(window_, &wx, &wy);
  // The rectangle comes in screen coordinates, but SDL wants it relative to the window. With the
  // window at (100, 50), the edges 100, 50, 740, 530 become position (0, 0) and size 640 by 480.
  SDL_Rect r{rect->left - wx, rect->top - wy, rect->right - rect->left, rect->bottom - rect->top};
  SDL_SetWindowMouseRect(window_, &r);
}

short SdlWindow::GetKeyState(int virtualKey) {
  // -128 is 0xFF80 as a short: the high bit that means "held" is set, and the low toggle bit is
  // clear.
  return IsVirtualKeyDown(virtualKey) ? short(-128) : short(0);
}

}  // namespace platform::sdl
