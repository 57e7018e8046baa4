/*
 * Copies one settings rectangle to the 2D clip and, under the 3D flag, to the viewport.
 */
#include "objects/screen_clip.h"

#include "engine.h"
#include "media/draw/blits.h"
#include "media/d3d/mo4d.h"

void RestoreScreenClip(Engine& e) {
  const ScreenSettings& ss = e.objects.Screen;
  moDraw::SetClip(e, ss.Left, ss.Top, ss.Right, ss.Bottom);
  if (e.script.s3DFlg) mo4D::SetViewport(e, ss.Left, ss.Top, ss.Right, ss.Bottom);
}
