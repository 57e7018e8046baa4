#pragma once
#include <cstdint>

#include "media/draw/blits.h"
#include "media/draw/image_objects.h"
#include "media/draw/raster_effects.h"

struct Engine;

// The display layer: display start-up, presentation and release.
namespace moDraw {

// Starts the display at width x height (width -1: the window's client size). `placement`
// selects the memory of the screen surfaces (2 system memory, 1 and 3 the driver's choice).
// 1 on success; 0 after a failure message.
int Screen(Engine& e, int width, int height, int placement);
// Shows the back buffer (waits for the vertical blank when vertical sync is on).
void Present(Engine& e);
// With vertical sync on a screen whose blanks are not in step with 60 a second (not within
// 1 Hz of a multiple of 60), presents keep to a 60 Hz clock of the display's own instead of
// the screen's blanks: its ticks fall every 50/3 ms, at whole milliseconds.
bool WaitsForBlankClock(Engine& e);
// That clock's first tick at or after `time`, and its last tick at or before `time`.
uint32_t NextBlankTick(Engine& e, uint32_t time);
uint32_t LastBlankTick(Engine& e, uint32_t time);
// Shows the back buffer now, without the screen's sync: the caller has waited for the tick.
void PresentOnBlankTick(Engine& e);
// WM_PAINT: copies the back buffer to the window again.
void Repaint(Engine& e);
// Before a message box: shows the desktop surface so the box can be seen.
void FlipToGDISurface(Engine& e);
// Recovery after a lost surface: surfaces restored, file images reloaded and keyed again.
void RestoreSurfaces(Engine& e);
void Release(Engine& e);

// The font-face list.
void InitFonts(Engine& e);
void ReleaseFonts(Engine& e);

}  // namespace moDraw
