/*
 * Turns an object record into what a blit needs: whole pixel positions, the frame rectangle and
 * image numbers checked against the scene. StretchIntoWork builds on these and leaves its picture
 * in the one shared work image, so a caller has to use it before the next stretch overwrites it.
 */
#include "objects/draw_frame.h"

#include <algorithm>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/mo_draw.h"

// -2.3 becomes -3.299 and later truncates to -3, while a whole -2 becomes -2.999 and stays -2.
float LoweredDrawPosition(float position) {
  return position < 0 ? static_cast<float>(position - 0.999) : position;
}

int32_t DrawCoordinate(float position) { return TruncToInt(position); }

int32_t DrawPixel(double position) {
  return TruncToInt(position < 0 ? position - 0.999 : position);
}

namespace {

int ImageAt(const Engine& e, int64_t index) {
  const auto& table = e.scene.SceneImageTable;
  if (index < 0 || uint64_t(index) >= table.size()) return 0;
  int id = table[size_t(index)];
  return id > 0 && id < moDraw::kImageSlots ? id : 0;
}

}  // namespace

int PlainImage(const Engine& e, const ObjectRecord& o) {
  int32_t k = o.Get(field::dBMPID);
  if (k < 0 || k >= e.scene.ImageCount) return 0;
  return ImageAt(e, k);
}

int WorkingCopy(const Engine& e, const ObjectRecord& o) {
  int32_t k = o.Get(field::dBMPID);
  if (k < 0 || k >= e.scene.ImageCount) return 0;
  // The table holds the plain images first and the working copies after them: with 40 images,
  // number 3 has its copy at 43. Without the range check above, -1 would reach the last plain
  // image.
  return ImageAt(e, int64_t{e.scene.ImageCount} + k);
}

bool HalfFrameA(const Engine& e) { return e.script.dHalfAB != 0; }

moDraw::RasterWords LoadRasterWords(const ObjectRecord& o) {
  moDraw::RasterWords w;
  w.sign = o.Get(field::RasterSign);
  w.phase = o.Get(field::RasterPhase);
  w.tileScrollX = o.Get(field::TileScrollX);
  w.tileScrollY = o.Get(field::TileScrollY);
  return w;
}

void StoreRasterWords(ObjectRecord& o, const moDraw::RasterWords& w) {
  o.Set(field::RasterSign, w.sign);
  o.Set(field::RasterPhase, w.phase);
  o.Set(field::TileScrollX, w.tileScrollX);
  o.Set(field::TileScrollY, w.tileScrollY);
}

SpriteFrame FrameOf(const ObjectRecord& o) {
  SpriteFrame f;
  f.x = DrawCoordinate(o.Get(field::dXdwpos));
  f.y = DrawCoordinate(o.Get(field::dYdwpos));
  f.left = o.Get(field::dDrawX1);
  f.top = o.Get(field::dDrawY1);
  f.right = o.Get(field::dDrawX2);
  f.bottom = o.Get(field::dDrawY2);
  return f;
}

bool StretchIntoWork(Engine& e, const ObjectRecord& o, StretchedFrame& out) {
  int32_t sx = o.Get(field::dSXsiz), sy = o.Get(field::dSYsiz);
  // An empty or negative size has nothing to show.
  if (sx <= 0 || sy <= 0) return false;
  if (sx > e.shell.ScreenWidth || sy > e.shell.ScreenHeight) return false;
  int copy = WorkingCopy(e, o);
  moDraw::State& d = e.draw;
  platform::Surface* work = moDraw::ObjectSurface(e, d.WorkImage);
  if (!copy || d.WorkImage == 0 || !work) return false;

  SpriteFrame f = FrameOf(o);
  platform::Surface* target = d.BackSurface;
  // BltStretch draws into BackSurface, so the work image takes its place for this one call. It
  // must be put back before any return, or later drawing would land in the work image.
  d.BackSurface = work;
  moDraw::BltStretch(e, 0, 0, copy, f.left, f.top, f.right, f.bottom, sx, sy);
  d.BackSurface = target;

  // Arithmetic shifts: a negative odd difference halves toward minus infinity.
  int64_t shiftX = (int64_t{sx} - o.Get(field::CellWidth)) >> 1;
  int64_t shiftY = (int64_t{sy} - o.Get(field::CellHeight)) >> 1;
  // A 64-pixel cell stretched to 96 shifts by 16, so X 100 becomes 84.
  out.x = TruncToInt(o.Get(field::dXdwpos) - static_cast<float>(shiftX));
  out.y = TruncToInt(o.Get(field::dYdwpos) - static_cast<float>(shiftY));
  out.right = std::min(sx, work->Width());
  out.bottom = std::min(sy, work->Height());
  return true;
}
