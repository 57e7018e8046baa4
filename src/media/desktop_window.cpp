/*
 * Reads the desktop's colour depth and confines the cursor through the platform window, mirroring
 * the confinement in the shell state.
 */
#include "media/desktop_window.h"

#include "engine.h"

int GetDisplayBitDepth(Engine& e) { return e.platform.window->Desktop().bitsPerPixel; }

void ClipCursorToRect(Engine& e, int left, int top, int right, int bottom) {
  platform::Rect r{left, top, right, bottom};
  e.platform.window->ClipCursor(&r);
  e.shell.CursorClipRect = r;
  e.shell.CursorClipped = 1;
}

void ClipCursorToWindow(Engine& e) {
  const ShellState& sh = e.shell;
  // The game area has the back buffer's size; in a window it is shifted by the client origin.
  int w = e.draw.BackSurfaceWidth, h = e.draw.BackSurfaceHeight;
  if (sh.FullScreenFlag)
    ClipCursorToRect(e, 0, 0, w, h);
  else
    ClipCursorToRect(e, sh.ClientOriginX, sh.ClientOriginY, sh.ClientOriginX + w,
                     sh.ClientOriginY + h);
}

void ReleaseCursorClip(Engine& e) {
  e.platform.window->ClipCursor(nullptr);
  e.shell.CursorClipped = 0;
}
