/*
 * Feeds SDL with made-up input and reads back what its windows show. The joystick is a virtual
 * device whose setters store a state that SDL takes up at the next Update, while the keyboard and
 * mouse helpers push finished events straight into the queue. The picture readers share one path:
 * lock the window's surface, convert each pixel to 0x00RRGGBB, unlock. PresentAsSdlConverts draws
 * a reference picture in a hidden window and reads it through that same path, so the results can
 * be compared value by value.
 */
#include "harness/sdl_test_devices.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_window.h"

namespace platform::sdl {

namespace {

// The pixel (0x00RRGGBB) at (x, y) of a locked surface.
uint32_t PixelAt(const SDL_Surface* s, int x, int y) {
  // Starts at zero because a 16-bit surface fills just two of these four bytes. The copy by bytes
  // also works at addresses that are not aligned for a Uint32.
  Uint32 raw = 0;
  std::memcpy(&raw,
              static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch +
                  x * s->format->BytesPerPixel,
              std::min<int>(4, s->format->BytesPerPixel));
  Uint8 r, g, b;
  SDL_GetRGB(raw, s->format, &r, &g, &b);
  return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
}

// The result is packed at s->w pixels a row, without the padding that the surface's pitch may
// include. A null window gives nothing.
std::optional<std::vector<uint32_t>> SurfacePixels(SDL_Window* w) {
  SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
  if (!s || SDL_LockSurface(s) != 0) return {};
  std::vector<uint32_t> out(size_t(s->w) * size_t(s->h));
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) out[size_t(y) * size_t(s->w) + size_t(x)] = PixelAt(s, x, y);
  SDL_UnlockSurface(s);
  return out;
}

}  // namespace

// When a step fails, handle_ stays null: ok() is then false and the setters do nothing.
VirtualJoystick::VirtualJoystick(int axes, int buttons, int hats) {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS) != 0) return;
  index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, axes, buttons, hats);
  if (index_ >= 0) handle_ = SDL_JoystickOpen(index_);
  // The instance id stays with the device for its lifetime, unlike index_, so the destructor can
  // find it again.
  if (handle_) id_ = SDL_JoystickInstanceID(static_cast<SDL_Joystick*>(handle_));
}

VirtualJoystick::~VirtualJoystick() {
  if (handle_) SDL_JoystickClose(static_cast<SDL_Joystick*>(handle_));
  // Device indices move when joysticks come and go: find ours by its instance.
  for (int i = 0; id_ >= 0 && i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id_) {
      // Indices shift after a detach, so the loop must not go on.
      SDL_JoystickDetachVirtual(i);
      break;
    }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
}

void VirtualJoystick::SetAxis(int axis, int16_t value) {
  if (handle_) SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(handle_), axis, value);
}

void VirtualJoystick::SetButton(int button, bool down) {
  if (handle_)
    SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(handle_), button,
                                 down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualJoystick::SetHat(int hat, uint8_t direction) {
  if (handle_) SDL_JoystickSetVirtualHat(static_cast<SDL_Joystick*>(handle_), hat, direction);
}

void VirtualJoystick::Update() { SDL_JoystickUpdate(); }

// Only the scancode identifies the key; the key symbol and modifiers stay zero. Pushing an event
// does not change SDL_GetKeyboardState, so just code that reads events notices it.
void InjectKey(int scancode, bool down, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  SDL_PushEvent(&e);
}

void InjectMouseButton(int sdlButton, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = static_cast<Uint8>(sdlButton);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  SDL_PushEvent(&e);
}

// Only the relative motion is filled in; the pointer position in the event stays 0, 0.
void InjectMouseMotion(int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  SDL_PushEvent(&e);
}

// Positive notches scroll away from the user, negative ones towards the user.
void InjectMouseWheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&e);
}

std::optional<uint32_t> WindowPixel(Window& window, int x, int y) {
  auto* w = dynamic_cast<SdlWindow*>(&window);
  SDL_Surface* s = w && w->Handle() ? SDL_GetWindowSurface(w->Handle()) : nullptr;
  // The bounds are tested before the lock, so a point outside the surface returns with nothing
  // left to unlock.
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h || SDL_LockSurface(s) != 0) return {};
  const uint32_t p = PixelAt(s, x, y);
  SDL_UnlockSurface(s);
  return p;
}

// A window that is not an SdlWindow gives nothing, since the cast yields null.
std::optional<std::vector<uint32_t>> WindowPixels(Window& window) {
  auto* w = dynamic_cast<SdlWindow*>(&window);
  return SurfacePixels(w ? w->Handle() : nullptr);
}

std::optional<std::vector<uint32_t>> PresentAsSdlConverts(const Surface& back565,
                                                          const SdlConvertedPresent& how) {
  // Rejects other pixel sizes first, because the upload below counts two bytes a pixel.
  if (back565.BytesPerPixel() != 2 || !EnsureVideo()) return {};
  SDL_Window* w = SDL_CreateWindow("reference", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   how.windowWidth, how.windowHeight, SDL_WINDOW_HIDDEN);
  if (!w) return {};
  std::optional<std::vector<uint32_t>> out;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
  SDL_Texture* t = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                         back565.Width(), back565.Height())
                     : nullptr;
  if (t) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (how.logicalWidth > 0) SDL_RenderSetLogicalSize(r, how.logicalWidth, how.logicalHeight);
    int pitch = 0;
    const uint8_t* pixels = back565.Lock(pitch);
    const Rect& a = how.src;
    // Right and bottom are exclusive: left 8 and right 24 give a width of 16.
    SDL_Rect s{a.left, a.top, a.right - a.left, a.bottom - a.top};
    // Points at the first pixel of `src` but keeps the pitch of the whole surface, so each step
    // down lands in the right row. With left 8, top 2 and a pitch of 128 the offset is 2 * 128 + 8
    // * 2 = 272.
    SDL_UpdateTexture(t, &s, pixels + ptrdiff_t(a.top) * pitch + a.left * 2, pitch);
    SDL_Rect d{how.dest.left, how.dest.top, how.dest.right - how.dest.left,
               how.dest.bottom - how.dest.top};
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    // The clear covers the whole window, so parts outside `dest` come out black.
    SDL_RenderClear(r);
    SDL_RenderCopy(r, t, &s, &d);
    SDL_RenderPresent(r);
    out = SurfacePixels(w);
  }
  // The texture goes before its renderer, which would free it as well, and the renderer before its
  // window.
  if (t) SDL_DestroyTexture(t);
  if (r) SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  return out;
}

void DiscardQueuedEvents() {
  // Pumping first brings waiting system events into the queue, where the flush can drop them;
  // otherwise they would turn up at a later poll.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

bool TextInputActive() { return SDL_IsTextInputActive() == SDL_TRUE; }

}  // namespace platform::sdl
