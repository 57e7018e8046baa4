#pragma once
#include <cstdint>

struct Engine;

// Commands that branch on the player's input, scan the keyboard and assign joystick buttons.
// Joysticks are numbered 1 to 6 and their buttons 1 to 12; any other number makes the
// command do nothing.

// The input mask of this frame (replayed inputs, keys and joystick 1, no cancelling) against
// the one last reported: `cRetVal` 1 when it changed. The message text shares the mask.
void CmdIfInputChanged(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// `cRetVal` 1 when any input of the mask is down.
void CmdIfAnyInput(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Slot a1 = the direction bits (1 up, 2 right, 4 down, 8 left) of joystick a2.
void CmdGetJoyDirection(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Joystick a1 points the way of bit a2: `cRetVal` 1 and line a3, else line a4 (0 no jump).
void CmdGotoIfJoyDirection(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);
// Logical button a2 of joystick a1 is down: `cRetVal` 1 and line a3, else line a4.
void CmdGotoIfJoyButton(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Scans the virtual keys a2 to a3 (1 to 165): slot a1 = the highest key down, `cRetVal` =
// how many are down. With a4, a key is reported only on the frame it differs from slot a4.
void CmdGetPressedKey(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Virtual key a1 is down: `cRetVal` 1 and line a2, else `cRetVal` 0 and line a3.
void CmdGotoIfKey(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Raw button a2 of joystick a1 drives logical button (a3, slot a4) alone.
void CmdMapJoyButton(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Raw button (a3, slot a4) of joystick a1 drives logical button a2 alone, or none for 0.
void CmdSetJoyButtonMap(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// The lowest raw button of joystick a1 that is down takes logical button (a2, slot a3),
// added to what it drives when a4 is not 0; `cRetVal` = its number, 0 when none is down.
void CmdLearnJoyButton(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
