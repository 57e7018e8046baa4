#pragma once

struct Engine;

// What the device layers ask of the main window and the desktop: the desktop's colour depth
// and the confinement of the cursor to the game area. The shell and the scripts use them too.

// Bits per pixel of the desktop the main window is on.
int GetDisplayBitDepth(Engine& e);

// Confines the cursor to the rectangle and remembers it.
void ClipCursorToRect(Engine& e, int left, int top, int right, int bottom);
// Confines the cursor to the game area: the whole screen in full screen, else the client area.
void ClipCursorToWindow(Engine& e);
void ReleaseCursorClip(Engine& e);
