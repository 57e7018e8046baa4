/*
 * Translates between SDL scancodes and the two key numberings the rest of the program uses,
 * Windows virtual-key codes and PC keyboard codes. Both forward lookups are pure functions of the
 * scancode, backed by constant tables, and answer 0 for a key they do not know. The held-key query
 * runs the other way: it takes a virtual key, answers mouse buttons and modifiers directly from
 * SDL's state, and finds other keys by putting each held scancode through the forward lookup. A
 * key added to the virtual-key mapping is therefore seen by the held-key query without further
 * change.
 */
#include "platform/sdl/sdl_keys.h"

#include <cstdint>

#include "platform/window/messages.h"

namespace platform::sdl {
namespace {

// One row maps one physical key. Several scancodes may share a virtual key, as Return and keypad
// Enter do, so the table cannot be inverted to a single scancode. Each scancode has one row, so
// the order of rows does not matter.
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
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},     {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},            {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},  {SDL_SCANCODE_INTERNATIONAL1, 0xE2},
    {SDL_SCANCODE_INTERNATIONAL3, 0xDC},  {SDL_SCANCODE_INTERNATIONAL4, 0x1C},
    {SDL_SCANCODE_INTERNATIONAL5, 0x1D},  {SDL_SCANCODE_NONUSHASH, 0xDC},
};

// Kept apart from the virtual-key rows because the two sets of keys differ: volume up has a key
// code here but no virtual key, while F16 to F24 have virtual keys but no key code.
struct KeyCode {
  SDL_Scancode scancode;
  // One byte holds the whole range, extended keys included: Return is 0x1C and keypad Enter is
  // 0x1C + 0x80 = 0x9C.
  uint8_t code;
};

// Key codes of the buffered keyboard: the scan codes of the PC keyboard, with 0x80 added for
// the extended keys (the cursor block, the right-hand modifiers, keypad Enter and Divide).
constexpr KeyCode kKeyCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},       {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},            {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},            {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},            {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},            {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},            {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},       {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},          {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},            {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},            {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},            {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},            {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},            {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},        {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},            {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},            {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},            {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},            {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},        {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},    {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},            {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},            {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},            {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},            {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},       {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},       {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},         {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},     {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},           {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},           {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},           {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},           {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},          {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},   {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},         {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},     {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},         {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},      {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},         {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},         {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},          {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},          {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70},  // katakana / hiragana
    {SDL_SCANCODE_INTERNATIONAL1, 0x73},  // the key left of right Shift on Japanese keyboards
    {SDL_SCANCODE_INTERNATIONAL4, 0x79},  // conversion
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B},  // no conversion
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D},  // yen
    {SDL_SCANCODE_KP_EQUALS, 0x8D},    {SDL_SCANCODE_AUDIOPREV, 0x90},
    {SDL_SCANCODE_STOP, 0x95},         {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C},     {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0},         {SDL_SCANCODE_CALCULATOR, 0xA1},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2},    {SDL_SCANCODE_AUDIOSTOP, 0xA4},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},   {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2},      {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_SYSREQ, 0xB7},       {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},        {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},           {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},         {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},          {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},     {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},       {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},         {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE},        {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5},    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
    {SDL_SCANCODE_AC_REFRESH, 0xE7},   {SDL_SCANCODE_AC_STOP, 0xE8},
    {SDL_SCANCODE_AC_FORWARD, 0xE9},   {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB},     {SDL_SCANCODE_MAIL, 0xEC},
    {SDL_SCANCODE_MEDIASELECT, 0xED},
};

}  // namespace

// Linear search of the table. Left and right modifiers stay distinct here, unlike in VirtualKeyOf:
// left Ctrl gives 0x1D and right Ctrl 0x9D.
int KeyCodeOf(SDL_Scancode sc) {
  for (const auto& k : kKeyCodes)
    if (k.scancode == sc) return k.code;
  // No row uses code 0, so a caller can tell an unmapped key from a real one.
  return 0;
}

// Tries the computed ranges first and the table last. Scancodes name key positions, not the
// characters a layout prints on them, so the result does not follow the user's keyboard layout.
int VirtualKeyOf(SDL_Scancode sc) {
  // Both numberings run A to Z without gaps, so the offset carries over: SDL_SCANCODE_C is 2 past
  // A and gives 'A' + 2 = 'C'.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  // SDL places 0 after 9, whereas in character order '0' comes before '1', so it cannot join the
  // range above.
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  // SDL's F13 to F24 do not follow directly on F12, so they need their own base. F13 gives VK_F12
  // + 1, and F15 gives VK_F12 + 3.
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
    return VK_F12 + 1 + (sc - SDL_SCANCODE_F13);
  // The keypad digits give the numpad codes whatever the Num Lock state, as only the scancode is
  // looked at. Keypad 3 gives VK_NUMPAD0 + 1 + 2. Keypad 0 comes after 9 in SDL's order and is
  // handled separately.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  if (sc == SDL_SCANCODE_KP_0) return VK_NUMPAD0;
  for (const auto& k : kKeys)
    if (k.scancode == sc) return k.vk;
  return 0;
}

// Reads the state as of SDL's last event processing; it does not pump events itself, so a loop
// that polls it must have events pumped elsewhere to see a change.
bool IsVirtualKeyDown(int vk) {
  // The array belongs to SDL, is indexed by scancode and must not be freed.
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  switch (vk) {
    case VK_LBUTTON: return buttons & SDL_BUTTON_LMASK;
    case VK_RBUTTON: return buttons & SDL_BUTTON_RMASK;
    case VK_MBUTTON: return buttons & SDL_BUTTON_MMASK;
    case VK_XBUTTON1: return buttons & SDL_BUTTON_X1MASK;
    case VK_XBUTTON2: return buttons & SDL_BUTTON_X2MASK;
    // The side-neutral modifiers are down when either side is held.
    case VK_SHIFT: return keys[SDL_SCANCODE_LSHIFT] || keys[SDL_SCANCODE_RSHIFT];
    case VK_CONTROL: return keys[SDL_SCANCODE_LCTRL] || keys[SDL_SCANCODE_RCTRL];
    case VK_MENU: return keys[SDL_SCANCODE_LALT] || keys[SDL_SCANCODE_RALT];
    // VirtualKeyOf reports both Shift keys as VK_SHIFT, and likewise for Ctrl and Alt, so the
    // search below could never find the sided codes; they have to be answered here.
    case VK_LSHIFT: return keys[SDL_SCANCODE_LSHIFT];
    case VK_RSHIFT: return keys[SDL_SCANCODE_RSHIFT];
    case VK_LCONTROL: return keys[SDL_SCANCODE_LCTRL];
    case VK_RCONTROL: return keys[SDL_SCANCODE_RCTRL];
    case VK_LMENU: return keys[SDL_SCANCODE_LALT];
    case VK_RMENU: return keys[SDL_SCANCODE_RALT];
    default: break;
  }
  // Checks every scancode because several can give the same virtual key: VK_RETURN counts as down
  // while either Return or keypad Enter is held.
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    // The held test comes first, so the table search runs just for the few keys that are down.
    if (keys[sc] && VirtualKeyOf(static_cast<SDL_Scancode>(sc)) == vk) return true;
  }
  return false;
}

}  // namespace platform::sdl
