#pragma once
#include <cstdint>

struct Engine;

// Text windows: a sprite whose hit box is the window rectangle reveals an entry of the
// scene's text file a few characters per call, word-wrapped into the window, stopping at
// page breaks and stop codes and scrolling text that no longer fits. The window's whole state
// lives in 17 consecutive variables of the running object from slot a3 (the `TextWindowBlock`).
// The text is drawn into the sprite's image (dBMPID >= 0) or onto the back buffer at the
// draw position (dBMPID < 0). The text number is slot a2, else a1.

// The variables of a text window's block, as offsets from its first slot.
enum TextWindowBlock : int32_t {
  kTwState = 0,       // TextWindowState; the script writes -1 to restart
  kTwShownEnd = 1,    // byte offset up to which the text is revealed
  kTwTextNumber = 2,  // the text entry the block belongs to
  kTwPageStart = 3,   // byte offset of the first byte shown
  kTwSpeed = 4,       // bytes revealed per call (at least 1)
  kTwLines = 5,       // lines in the window; 0: from the hit box, stored back
  kTwFont = 6,        // index into the scene's font names, else a built-in face style
  kTwSize = 7,        // character and line height in pixels; 0: 24
  kTwWeight = 8,      // 1 bold, 0 normal, other the font's default
  kTwItalic = 9,
  kTwUnderline = 10,
  kTwRed = 11,
  kTwGreen = 12,
  kTwBlue = 13,
  kTwAngle = 14,  // degrees
  kTwAlign = 15,  // 0 left, 1 centred, 2 right; other values draw nothing
  kTwMark = 16,   // not 0: the mark where a code stopped the text
  kTwBlockSlots = 17,
};

// Opcode 130.
void CmdTextWindow(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Opcode 140: the same with a dark shadow one pixel right and down.
void CmdTextWindowShadow(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
