#include "objects/tile_draw_types.h"

#include <algorithm>

#include "engine.h"
#include "media/d3d/mo4d.h"
#include "media/draw/mo_draw.h"
#include "objects/map_layers.h"
#include "objects/map_record.h"
#include "objects/tile_map_3d.h"

namespace {

// Division rounding toward minus infinity.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The surface of a map's sheet: the plain image of its scene image number, or null.
const platform::Surface* SheetSurface(Engine& e, const MapRecord& map) {
  int32_t k = map.SheetImage;
  const auto& table = e.scene.SceneImageTable;
  if (k < 0 || k >= e.scene.ImageCount || size_t(k) >= table.size()) return nullptr;
  int id = table[size_t(k)];
  if (id <= 0 || id >= moDraw::kImageSlots) return nullptr;
  return moDraw::ObjectSurface(e, id);
}

// The 2D routines: blits of each non-empty tile of the window, keyed or opaque. Only the
// columns and rows that can reach the clip rectangle are visited; the others could draw
// nothing, and a huge view with small cells would otherwise walk billions of cells.
void DrawTiles(Engine& e, int32_t object, const TileWindow& w, bool keyed) {
  const ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  const MapRecord* map = MapOfLayer(e, *o);
  if (!map) return;
  int64_t s = map->CellSize, columns = map->SheetColumns;
  if (s <= 0 || columns <= 0) return;
  const platform::Surface* sheet = SheetSurface(e, *map);
  platform::Surface* target = e.draw.BackSurface;
  if (!sheet || !target) return;

  int64_t nx = (int64_t{w.Right} - w.Left) / s + 3;
  int64_t ny = (int64_t{w.Bottom} - w.Top) / s + 3;
  int64_t x0 = int64_t{w.Left} - s - w.OffsetX;
  int64_t y0 = int64_t{w.Top} - s - w.OffsetY;
  const platform::Rect& clip = e.draw.ClipRect;
  // Cell k covers [x0 + k s, x0 + (k + 1) s): it can show when it ends past the clip's left
  // and begins before its right.
  int64_t k0 = std::max<int64_t>(0, FloorDiv(clip.left - x0, s));
  int64_t k1 = std::min<int64_t>(nx, FloorDiv(clip.right - x0 - 1, s) + 1);
  int64_t j0 = std::max<int64_t>(0, FloorDiv(clip.top - y0, s));
  int64_t j1 = std::min<int64_t>(ny, FloorDiv(clip.bottom - y0 - 1, s) + 1);
  for (int64_t j = j0; j < j1; ++j) {
    int64_t y = y0 + j * s;
    for (int64_t k = k0; k < k1; ++k) {
      int64_t t = TileAt(*map, w.FirstColumn + k, w.FirstRow + j);
      if (t <= 0) continue;
      int64_t left = s * (t % columns), top = s * (t / columns);
      moDraw::BlitSurface(e, target, x0 + k * s, y, sheet, left, top, left + s, top + s, keyed);
    }
  }
}

// 1 point, 2 linear, as the 3D layer's filter calls take them.
int Filter(int32_t linear) { return linear != 0 ? 2 : 1; }

}  // namespace

void MapDrawKeyed(Engine& e, int32_t object, const TileWindow& w) { DrawTiles(e, object, w, true); }
void MapDrawOpaque(Engine& e, int32_t object, const TileWindow& w) {
  DrawTiles(e, object, w, false);
}
void MapDrawHalfA(Engine& e, int32_t object, const TileWindow& w) {
  if (e.script.dHalfAB != 0) DrawTiles(e, object, w, true);
}
void MapDrawHalfB(Engine& e, int32_t object, const TileWindow& w) {
  if (e.script.dHalfAB == 0) DrawTiles(e, object, w, true);
}
void MapDrawNothing(Engine&, int32_t, const TileWindow&) {}

void DrawTileMap3D(Engine& e, int32_t object, const TileWindow& w) {
  const ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  const MapRecord* map = MapOfLayer(e, *o);
  const auto& flats = e.scene.ObjectFlatTable;
  // Without a flat (no texture for the sheet) there is nothing to draw through.
  int flat = object >= 0 && size_t(object) < flats.size() ? flats[size_t(object)] : 0;
  if (!map || flat == 0) return;
  int32_t minLinear = o->Get(field::dTilXSp), magLinear = o->Get(field::dTilYSp);
  mo4D::SetTextureFilter(e, Filter(minLinear), Filter(magLinear));
  mo4D::SetBlendMode(e, o->Get(field::dDrawFn) == 5 ? 3 : 2);
  mo4D::SetQuadAlpha(e, flat, static_cast<float>(o->Get(field::dBlend) * 0.01));
  TileZoom z;
  float zoom = o->Get(field::dZoom);
  z.zoom = static_cast<float>(zoom * 0.01);
  z.unscaled = zoom == 100.0f;
  z.linear = minLinear != 0 || magLinear != 0;
  z.centreX = o->Get(field::CentOffX);
  z.centreY = o->Get(field::CentOffY);
  ForEachTileQuad3D(*map, w, z, [&](const TileQuad& q) {
    mo4D::DrawQuadSized(e, float(q.x), float(q.y), flat, float(q.left), float(q.top),
                        float(q.right), float(q.bottom), float(q.size), float(q.size));
  });
}

void InitMapDrawFnTable(Engine& e) {
  TileDrawTableArray& t = e.objects.TileDrawTable;
  bool with3D = e.script.s3DFlg != 0;
  t[0] = t[2] = t[3] = t[9] = &MapDrawKeyed;
  t[1] = &MapDrawOpaque;
  t[4] = t[5] = with3D ? &DrawTileMap3D : &MapDrawKeyed;
  t[6] = &MapDrawNothing;
  t[7] = &MapDrawHalfA;
  t[8] = &MapDrawHalfB;
}
