/*
 * Fades a screen rectangle by stretching one shared flat over its clipped area and blending it in
 * white or black, with the strength as alpha.
 */
#include <algorithm>

#include "engine.h"
#include "media/d3d/mo4d.h"

namespace mo4D {

void DrawScreenFade(Engine& e, int left, int top, int right, int bottom, int strength) {
  const platform::Rect& clip = e.draw.ClipRect;
  right = std::min(right, clip.right);
  bottom = std::min(bottom, clip.bottom);
  left = std::max(left, clip.left);
  top = std::max(top, clip.top);
  strength = std::clamp(strength, -100, 100);
  int flat = e.shell.FadeFlat;
  // Only inverted rectangles are turned away here; one of zero width or height passes.
  if (right < left || bottom < top || flat == -1 || !e.script.s3DFlg || !QuadFlat(e, flat)) return;
  float l = float(left), t = float(top), r = float(right), b = float(bottom);
  SetQuadPositions(e, flat, l, t, r, t, l, b, r, b);
  if (strength > 0) {
    // Towards white, additively.
    SetQuadColor(e, flat, 1, 1, 1);
    SetQuadAlpha(e, flat, float(strength * 0.01));
    DrawFlatBlended(e, flat, 3);
  } else {
    // Towards black: the picture is scaled down by the alpha.
    SetQuadColor(e, flat, 0, 0, 0);
    // The sign is turned, so -30 gives alpha 0.3; strength 0 also lands here and leaves the
    // picture unchanged.
    SetQuadAlpha(e, flat, float(strength * -0.01));
    DrawFlatBlended(e, flat, 4);
  }
}

}  // namespace mo4D
