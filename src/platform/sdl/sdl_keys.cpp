/*
 * Maps SDL scancodes to Windows virtual-key codes and tells whether a virtual key or mouse button
 * is held at the moment. VirtualKeyOf computes the regular runs and looks the rest up in a table;
 * IsVirtualKeyDown works backwards by passing held scancodes through it, so both share one
 * mapping. Scancodes stand for key positions, so the user's keyboard layout has no influence.
 */
#include "platform/sdl/sdl_keys.h"

#include "platform/messages.h"

namespace platform::sdl {
namespace {

// Several scancodes may share one vk, as the two Enter keys do, so a pair can be looked up by
// scancode but a vk has no single scancode.
struct KeyPair {
  SDL_Scancode scancode;
  int vk;
};

// Keys without a letter or digit; letters, digits and function keys are computed.
constexpr KeyPair kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},     {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},     {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},           {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},      {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},     {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU},         {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_PAUSE, VK_PAUSE},       {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},      {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},           {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT},         {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},       {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_INSERT, VK_INSERT},     {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, {SDL_SCANCODE_KP_PLUS, VK_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT}, {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},  {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL}, {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_EQUALS, 0xBB},          {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD},           {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},           {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},     {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},    {SDL_SCANCODE_APOSTROPHE, 0xDE},
};

}  // namespace

int VirtualKeyOf(SDL_Scancode sc) {
  // Virtual keys for letters and digits equal their ASCII codes: the scancode two after A gives
  // 'A' + 2, which is 'C'.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  // SDL puts 0 after 9, while in ASCII '0' comes before '1', so zero can't join the run above. The
  // keypad's zero is split off below for the same reason.
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  if (sc == SDL_SCANCODE_KP_0) return VK_NUMPAD0;
  for (const auto& k : kKeys)
    if (k.scancode == sc) return k.vk;
  // 0 means the key has no virtual key here, as with F13.
  return 0;
}

bool IsVirtualKeyDown(int vk) {
  // SDL refreshes this state as events are pumped, so the answer is only as recent as the last
  // pump. The array belongs to SDL and must not be freed.
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  switch (vk) {
    case VK_LBUTTON: return buttons & SDL_BUTTON_LMASK;
    case VK_RBUTTON: return buttons & SDL_BUTTON_RMASK;
    case VK_MBUTTON: return buttons & SDL_BUTTON_MMASK;
    case VK_XBUTTON1: return buttons & SDL_BUTTON_X1MASK;
    case VK_XBUTTON2: return buttons & SDL_BUTTON_X2MASK;
    case VK_SHIFT: return keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT];
    case VK_CONTROL: return keys[SDL_SCANCODE_LCTRL] || keys[SDL_SCANCODE_RCTRL];
    case VK_MENU: return keys[SDL_SCANCODE_LALT] || keys[SDL_SCANCODE_RALT];
    // The sided codes need their own cases: VirtualKeyOf turns both Shift keys into VK_SHIFT, so
    // the search below would never find VK_LSHIFT.
    case VK_LSHIFT: return keys[SDL_SCANCODE_LSHIFT];
    case VK_RSHIFT: return keys[SDL_SCANCODE_RSHIFT];
    case VK_LCONTROL: return keys[SDL_SCANCODE_LCTRL];
    case VK_RCONTROL: return keys[SDL_SCANCODE_RCTRL];
    case VK_LMENU: return keys[SDL_SCANCODE_LALT];
    case VK_RMENU: return keys[SDL_SCANCODE_RALT];
    default: break;
  }
  // Every held key is tried, so VK_RETURN is down if either Enter key is.
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    if (keys[sc] && VirtualKeyOf(static_cast<SDL_Scancode>(sc)) == vk) return true;
  }
  return false;
}

}  // namespace platform::sdl
