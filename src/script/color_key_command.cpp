// The colour-key command: a colour-key mode applied again to every image of the scene, as the
// scene load applies the mode of its screen settings, with the command's colour in place of
// the settings' one. The screen settings stay as they are, so the next scene load applies
// its own mode again.
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "script/drawing_commands.h"

namespace {

enum KeyMode : int32_t { kKeyBlack = 0, kKeyCorner = 1, kKeyGiven = 2 };

}  // namespace

void CmdSetColorKey(Engine& e, int32_t, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (a1 != kKeyBlack && a1 != kKeyCorner && a1 != kKeyGiven) return;
  const int32_t given = int32_t((a2 & 0xFF) | (a3 & 0xFF) << 8 | (a4 & 0xFF) << 16);

  // Both halves of the table, plain images and working copies, in table order.
  for (int32_t image : e.scene.SceneImageTable) {
    if (image == 0) continue;
    if (a1 == kKeyBlack)
      moDraw::SetColorKey(e, image, 0);
    else if (a1 == kKeyCorner)
      moDraw::SetColorKeyFromCorner(e, image);
    else
      moDraw::SetColorKey(e, image, given);
  }
  if (e.draw.WorkImage != 0) moDraw::SetColorKey(e, e.draw.WorkImage, a1 == kKeyBlack ? 0 : given);

  // Then the textures of the scene images that have no alpha of their own, in scene-image
  // order, take the key as alpha: black, the plain image's top-left pixel, or the given
  // colour. That is the 3D layer's work, and it goes here once the 3D layer exists.
}
