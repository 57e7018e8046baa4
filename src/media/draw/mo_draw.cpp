/*
 * Records the display's size and state at start-up, starts the other device layers, and from then
 * on counts presents. `Screen` sets the flags that `Release` clears, and `Repaint` counts only
 * while `PrimaryExists` holds.
 */
#include "media/draw/mo_draw.h"

#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/input/mo_system.h"
#include "media/music/mo_music.h"
#include "media/net/network.h"
#include "media/sound/mo_sound.h"

namespace moDraw {

int Screen(Engine& e, int width, int height, int /*flag*/) {
  State& d = e.draw;
  ShellState& sh = e.shell;
  // A width of -1 replaces the height too, whatever was passed. Each side falls back to the
  // desktop's when the client size is not positive.
  if (width == -1) {
    width = sh.WindowClientWidth > 0 ? sh.WindowClientWidth : e.platform.window->Desktop().width;
    height =
        sh.WindowClientHeight > 0 ? sh.WindowClientHeight : e.platform.window->Desktop().height;
  }
  d.BackSurfaceWidth = width;
  d.BackSurfaceHeight = height;
  d.BitsPerPixel = d.RequestedBits;
  // A display size already set is kept; if either side is 0, both are taken from the screen.
  if (sh.DisplayWidth == 0 || sh.DisplayHeight == 0) {
    sh.DisplayWidth = width;
    sh.DisplayHeight = height;
  }
  sh.PresentDestRect = {sh.ClientOriginX, sh.ClientOriginY, sh.ClientOriginX + sh.DisplayWidth,
                        sh.ClientOriginY + sh.DisplayHeight};
  d.PrimaryExists = true;
  d.Started = true;

  // The other device layers start in this order once the display stands.
  mo4D::Init(e);
  moSound::Init(e);
  moMusic::Init(e);
  moSystem::Init(e);
  InitFonts(e);
  moSystem::ResetJoysticks(e);
  ResetNetwork(e);
  return 1;
}

void Present(Engine& e) { ++e.draw.Presents; }

void Repaint(Engine& e) {
  if (e.draw.PrimaryExists) ++e.draw.Presents;
}

void FlipToGDISurface(Engine&) {}

void RestoreSurfaces(Engine&) {}

void Release(Engine& e) {
  e.draw.PrimaryExists = false;
  e.draw.Started = false;
}

}  // namespace moDraw

namespace moDraw {
void InitFonts(Engine&) {}
void ReleaseFonts(Engine&) {}
}  // namespace moDraw
