#include "objects/map_layers.h"

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/blits.h"
#include "objects/object_tables.h"
#include "objects/screen_clip.h"
#include "objects/tile_draw_types.h"

const MapRecord* MapOfLayer(const Engine& e, const ObjectRecord& layer) {
  int32_t map = layer.Get(field::b(0));
  const auto& maps = e.scene.MapTable;
  if (map < 0 || size_t(map) >= maps.size()) return nullptr;
  return &maps[size_t(map)];
}

MapRecord* MapOfLayer(Engine& e, const ObjectRecord& layer) {
  return const_cast<MapRecord*>(MapOfLayer(static_cast<const Engine&>(e), layer));
}

TileWindow TileWindowFor(double x, double y, int32_t s, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) {
  TileWindow w;
  w.Left = left;
  w.Top = top;
  w.Right = right;
  w.Bottom = bottom;
  double sx = (x < -double(left) ? x - 0.999 : x) + left;
  double sy = (y < -double(top) ? y - 0.999 : y) + top;
  // Remainders take the sign of the dividend; columns are the floating quotient truncated.
  // Far beyond the map the values saturate: every cell there is outside the map and shows
  // the same outside tile, so nothing visible changes.
  w.OffsetX = TruncToInt64(sx) % s;
  w.OffsetY = TruncToInt64(sy) % s;
  w.FirstColumn = TruncToInt64(sx / s) - 1;
  w.FirstRow = TruncToInt64(sy / s) - 1;
  return w;
}

void MapLayerRoutine(Engine& e, int32_t index) {
  RunMotionRoutine(e, index);
  const ObjectRecord* o = e.objects.At(index);
  if (!o || o->State() != kStateActive || e.objects.FrameSkipFlag != 0) return;
  const ScreenSettings& ss = e.objects.Screen;
  int32_t left = ss.Left, top = ss.Top, right = ss.Right, bottom = ss.Bottom;
  if (o->Get(field::dDwType) != 0) {
    left = o->Get(field::dDrawX1);
    top = o->Get(field::dDrawY1);
    right = o->Get(field::dDrawX2);
    bottom = o->Get(field::dDrawY2);
    SetScreenClip(e, left, top, right, bottom);
  }
  // A map with no cell size (the empty map of a failed read) has no tiles to place.
  const MapRecord* map = MapOfLayer(e, *o);
  if (map && map->CellSize > 0) {
    TileWindow w = TileWindowFor(o->Get(field::cXnpos), o->Get(field::cYnpos), map->CellSize, left,
                                 top, right, bottom);
    int32_t type = o->Get(field::dDrawFn);
    if (type >= 0 && size_t(type) < kTileDrawTypes) {
      if (TileDrawRoutine r = e.objects.TileDrawTable[size_t(type)]) r(e, index, w);
    }
  }
  RestoreScreenClip(e);
}
