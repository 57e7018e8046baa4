#include "script/message_text/message_window.h"

#include <algorithm>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "script/scene_image_copies.h"

namespace message_text {

namespace {

bool InScene(const SceneData& s, int32_t k) {
  return k >= 0 && k < s.ImageCount && size_t(k) < s.SceneImages.size() &&
         size_t(s.ImageCount) * 2 <= s.SceneImageTable.size();
}

// The working copy of scene image k. At a page start it is loaded when missing. In the middle
// of a page it is loaded when missing only while no load of it has failed in this scene: a
// load or a relaunch brings the scene back without the copies its windows had loaded, and the
// page goes on typing into a fresh copy, but a copy that cannot load is tried once.
int CopyOf(Engine& e, int32_t k, bool pageStart) {
  SceneData& s = e.scene;
  if (int copy = WorkingCopyOf(e, k)) return copy;
  const bool known = k >= 0 && k < s.ImageCount;
  if (!pageStart && known && size_t(k) < s.CopyLoadFailed.size() && s.CopyLoadFailed[size_t(k)])
    return 0;
  int copy = LoadWorkingCopy(e, k);
  if (!copy && known) {
    if (s.CopyLoadFailed.size() < size_t(s.ImageCount))
      s.CopyLoadFailed.resize(size_t(s.ImageCount));
    s.CopyLoadFailed[size_t(k)] = true;
  }
  return copy;
}

}  // namespace

MessageWindow WindowOf(Engine& e, const ObjectRecord& o) {
  MessageWindow w;
  int32_t n = o.Get(field::dBMPID);
  if (InScene(e.scene, n)) w.display = e.scene.SceneImageTable[size_t(n)];
  w.x1 = o.Get(field::cHitX1);
  w.y1 = o.Get(field::cHitY1);
  w.x2 = o.Get(field::cHitX2);
  w.y2 = o.Get(field::cHitY2);
  w.cellWidth = o.Get(field::CellWidth);
  w.cellHeight = o.Get(field::CellHeight);
  w.drawY2 = o.Get(field::dDrawY2);
  w.screenX = o.Get(field::cXnpos);
  w.screenY = o.Get(field::cYnpos);
  return w;
}

void LoadCopies(Engine& e, const ObjectRecord& o, bool background, bool pageStart,
                MessageWindow& w) {
  int32_t n = o.Get(field::dBMPID);
  w.copy = CopyOf(e, n, pageStart);
  w.background = background && n < INT32_MAX ? CopyOf(e, n + 1, pageStart) : 0;
}

void ClearPage(Engine& e, const MessageWindow& w) {
  if (w.display) moDraw::ClearObject(e, w.display);
  if (w.copy) moDraw::ClearObject(e, w.copy);
}

void ScrollPage(Engine& e, const MessageWindow& w, int32_t step) {
  if (!w.copy) return;
  moDraw::BltOpaqueTo(e, w.copy, SaturateToInt32(w.x1), SaturateToInt32(w.y1), w.copy,
                      SaturateToInt32(w.x1), SaturateToInt32(w.y1 + step), w.cellWidth,
                      w.cellHeight);
  if (!w.display) return;
  if (w.background) {
    moDraw::BltOpaqueTo(e, w.display, 0, 0, w.background, 0, 0, w.cellWidth, w.cellHeight);
    moDraw::BltKeyedTo(e, w.display, 0, 0, w.copy, 0, 0, w.cellWidth, w.cellHeight);
  } else {
    moDraw::BltOpaqueTo(e, w.display, 0, 0, w.copy, 0, 0, w.cellWidth, w.cellHeight);
  }
}

void ShowTextArea(Engine& e, const MessageWindow& w) {
  if (!w.display || !w.copy) return;
  if (w.background)
    moDraw::BltOpaqueTo(e, w.display, 0, 0, w.background, 0, 0, w.cellWidth, w.cellHeight);
  moDraw::BltKeyedTo(e, w.display, SaturateToInt32(w.x1), SaturateToInt32(w.y1), w.copy,
                     SaturateToInt32(w.x1), SaturateToInt32(w.y1), SaturateToInt32(w.x2),
                     SaturateToInt32(w.y2));
}

}  // namespace message_text
