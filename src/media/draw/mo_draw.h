#pragma once
#include <cstdint>

struct Engine;

// The display layer: display start-up, presentation and release.
namespace moDraw {

// Starts the display at width x height (width -1: the window's client size). 1 on success.
int Screen(Engine& e, int width, int height, int flag);
// Shows the back buffer (waits for the vertical blank when vertical sync is on).
void Present(Engine& e);
// WM_PAINT: copies the back buffer to the window again.
void Repaint(Engine& e);
// Before a message box: shows the desktop surface so the box can be seen.
void FlipToGDISurface(Engine& e);
void RestoreSurfaces(Engine& e);
void Release(Engine& e);

}  // namespace moDraw

namespace moDraw {
// The font-face list.
void InitFonts(Engine& e);
void ReleaseFonts(Engine& e);
}  // namespace moDraw
