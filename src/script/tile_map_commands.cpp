#include "script/tile_map_commands.h"

#include <algorithm>
#include <cstdlib>

#include "objects/hit_side.h"
#include "objects/map_layers.h"
#include "script/arguments.h"

namespace {

// The map of map object `n`, or null when `n` is no map layer or names no map.
MapRecord* MapOf(Engine& e, int32_t n) {
  const ObjectRecord* m = e.objects.At(n);
  if (!m || m->Kind() != kKindMapLayer) return nullptr;
  return MapOfLayer(e, *m);
}
// The same for the commands that place a point in a cell: the map must have a cell size.
MapRecord* SizedMapOf(Engine& e, int32_t n) {
  MapRecord* map = MapOf(e, n);
  return map && map->CellSize > 0 ? map : nullptr;
}

// A truncated coordinate or cell number. Far outside any map it saturates at +-2^31, still
// outside the map, so that products with the cell size cannot overflow.
int64_t Trunc64(double v) {
  constexpr int64_t kLimit = int64_t(1) << 31;
  return std::clamp(TruncToInt64(v), -kLimit, kLimit);
}
// The column (or row) of a coordinate: the floating quotient truncated toward zero, so a
// coordinate in (-s, 0) falls in column 0.
int64_t CellOf(double v, int32_t s) { return Trunc64(v / s); }

bool Inside(const MapRecord& m, int64_t c, int64_t r) {
  return c >= 0 && r >= 0 && c < m.Width && r < m.Height &&
         size_t(r) * size_t(m.Width) + size_t(c) < m.Cells.size();
}
uint8_t& CellAt(MapRecord& m, int64_t c, int64_t r) {
  return m.Cells[size_t(r) * size_t(m.Width) + size_t(c)];
}

// --- Wall collision ---

struct CellRange {
  int64_t c0, r0, c1, r1;
};

class WallCollision {
 public:
  WallCollision(MapRecord& m, ObjectRecord& r, int32_t lo, int32_t hi, bool stops)
      : m_(m), r_(r), lo_(lo), hi_(hi), stops_(stops), s_(m.CellSize) {}

  // The sides resolved; `entered` is set when the box reached walls outside its previous
  // rows or columns.
  int32_t Run(bool& entered) {
    double x = r_.Get(field::cXnpos), y = r_.Get(field::cYnpos);
    double px = r_.Get(field::cXpos), py = r_.Get(field::cYpos);
    int32_t x1 = r_.Get(field::cHitX1), y1 = r_.Get(field::cHitY1);
    int32_t x2 = r_.Get(field::cHitX2), y2 = r_.Get(field::cHitY2);
    now_ = {CellOf(x + x1, s_), CellOf(y + y1, s_), CellOf(x + x2, s_), CellOf(y + y2, s_)};
    if (now_.c0 < 0) now_.c0 = 0;
    if (now_.r0 < 0) now_.r0 = 0;
    if (now_.c1 >= m_.Width) now_.c1 = int64_t{m_.Width} - 1;
    if (now_.r1 >= m_.Height) now_.r1 = int64_t{m_.Height} - 1;
    prev_ = {CellOf(px + x1, s_), CellOf(py + y1, s_), CellOf(px + x2, s_), CellOf(py + y2, s_)};

    int32_t f = 0;
    for (int64_t row = now_.r0; row <= now_.r1; ++row)
      for (int64_t col = now_.c0; col <= now_.c1; ++col) {
        if (!Wall(col, row)) continue;
        if (row < prev_.r0) f |= kHitUp;
        if (col > prev_.c1) f |= kHitRight;
        if (row > prev_.r1) f |= kHitDown;
        if (col < prev_.c0) f |= kHitLeft;
      }
    entered = f != 0;
    switch (f) {
      case kHitUp:
      case kHitRight:
      case kHitDown:
      case kHitLeft:
        Push(f);
        return f;
      case kHitUp | kHitRight:
        return Corner(RowScan{now_.r0, now_.c0, now_.c1 - 1, kHitUp},
                      ColumnScan{now_.c1, now_.r0 + 1, now_.r1, kHitRight});
      case kHitRight | kHitDown:
        return Corner(RowScan{now_.r1, now_.c0, now_.c1 - 1, kHitDown},
                      ColumnScan{now_.c1, now_.r0, now_.r1 - 1, kHitRight});
      case kHitUp | kHitLeft:
        return Corner(RowScan{now_.r0, now_.c0 + 1, now_.c1, kHitUp},
                      ColumnScan{now_.c0, now_.r0 + 1, now_.r1, kHitLeft});
      case kHitDown | kHitLeft:
        return Corner(RowScan{now_.r1, now_.c0 + 1, now_.c1, kHitDown},
                      ColumnScan{now_.c0, now_.r0, now_.r1 - 1, kHitLeft});
      default:
        // Walls on opposite sides, or on three or four sides: nothing is resolved.
        return 0;
    }
  }

 private:
  struct RowScan {
    int64_t row, from, to;
    int32_t side;
  };
  struct ColumnScan {
    int64_t column, from, to;
    int32_t side;
  };

  bool Wall(int64_t c, int64_t r) const {
    if (!Inside(m_, c, r)) return false;
    int32_t v = m_.Cells[size_t(r) * size_t(m_.Width) + size_t(c)];
    return lo_ <= v && v <= hi_;
  }

  // The push-outs depend only on the previous range, so repeating one changes nothing.
  void Push(int32_t side) {
    switch (side) {
      case kHitUp:
        r_.Set(field::cYnpos, float(double(prev_.r0 * s_) - r_.Get(field::cHitY1)));
        if (stops_) r_.Set(field::cYadd, 0.0f);
        break;
      case kHitRight:
        r_.Set(field::cXnpos, float(double((prev_.c1 + 1) * s_) - r_.Get(field::cHitX2) - 0.5));
        if (stops_) r_.Set(field::cXadd, 0.0f);
        break;
      case kHitDown:
        r_.Set(field::cYnpos, float(double((prev_.r1 + 1) * s_) - r_.Get(field::cHitY2) - 0.5));
        if (stops_) r_.Set(field::cYadd, 0.0f);
        break;
      case kHitLeft:
        r_.Set(field::cXnpos, float(double(prev_.c0 * s_) - r_.Get(field::cHitX1)));
        if (stops_) r_.Set(field::cXadd, 0.0f);
        break;
    }
  }

  // Walls met on two adjacent sides: the walls along the row and the column beside the
  // corner cell (which belongs to neither) decide; a lone corner wall is resolved on the axis of
  // the larger speed (in whole hundredths; a tie, also at rest, vertically).
  int32_t Corner(const RowScan& row, const ColumnScan& column) {
    int32_t d = 0;
    for (int64_t c = row.from; c <= row.to; ++c)
      if (Wall(c, row.row)) {
        Push(row.side);
        d |= row.side;
      }
    for (int64_t r = column.from; r <= column.to; ++r)
      if (Wall(column.column, r)) {
        Push(column.side);
        d |= column.side;
      }
    if (d != 0) return d;
    int64_t vx = std::llabs(int64_t{TruncToInt(r_.Get(field::cXadd) * 100.0)});
    int64_t vy = std::llabs(int64_t{TruncToInt(r_.Get(field::cYadd) * 100.0)});
    int32_t side = vx < vy ? column.side : row.side;
    Push(side);
    return side;
  }

  MapRecord& m_;
  ObjectRecord& r_;
  int32_t lo_, hi_;
  bool stops_;
  int64_t s_;
  CellRange now_{}, prev_{};
};

void Collide(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
             bool stops) {
  MapRecord* map = SizedMapOf(e, a1);
  ObjectRecord* r = e.objects.At(object);
  if (!map || !r) return;
  SetRetVal(e, object, 0);
  SetVar(e, object, a2, 0);
  bool entered = false;
  int32_t d = WallCollision(*map, *r, a3, a4, stops).Run(entered);
  if (!entered) return;
  SetRetVal(e, object, 1);
  SetVar(e, object, a2, d);
}

// --- Slopes ---

enum class Probe { Centre, LeadingEdge };

void Slope(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4, bool floor,
           Probe probe) {
  MapRecord* map = SizedMapOf(e, a1);
  ObjectRecord* r = e.objects.At(object);
  if (!map || !r) return;
  SetRetVal(e, object, 0);
  double slope = a3 * 0.01;
  float xpos = r->Get(field::cXnpos);
  int32_t x1 = r->Get(field::cHitX1), x2 = r->Get(field::cHitX2);
  float x;
  if (probe == Probe::Centre)
    x = xpos + float(r->Get(field::CentOffX));
  else if (floor)
    x = xpos + float(slope < 0 ? x1 : x2);
  else
    x = xpos + float(slope < 0 ? x2 : x1);
  int32_t s = map->CellSize;
  double ypos = r->Get(field::cYnpos);
  int32_t edge = floor ? r->Get(field::cHitY2) : r->Get(field::cHitY1);
  int64_t c = CellOf(x, s), row = CellOf(ypos + edge, s);
  if (!Inside(*map, c, row) || CellAt(*map, c, row) != a2) return;
  double line = double(row * s) - slope * double(Trunc64(x) % s) + a4;
  if (floor) {
    double y = line - edge - 0.5;
    if (ypos > y) {
      r->Set(field::cYnpos, float(y));
      SetRetVal(e, object, 1);
    }
  } else {
    double y = line - edge + 0.5;
    if (ypos < y) {
      r->Set(field::cYnpos, float(y));
      SetRetVal(e, object, 1);
    }
  }
}

// The cell of map `m` at the truncated coordinates held by slots `xs` and `ys`; false outside.
bool CellAtSlots(Engine& e, int32_t object, const MapRecord& m, int32_t xs, int32_t ys, int64_t& c,
                 int64_t& r) {
  int32_t x = SlotInt(e, object, xs), y = SlotInt(e, object, ys);
  c = x / m.CellSize;
  r = y / m.CellSize;
  return Inside(m, c, r);
}

}  // namespace

void CmdSetMapTile(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  MapRecord* map = MapOf(e, a1);
  if (!map) return;
  int32_t value = a4 != 0 ? SlotInt(e, object, a4) : a3;
  int64_t index = SlotInt(e, object, a2);
  // Only the map's own cells are written.
  int64_t cells = int64_t{map->Width} * map->Height;
  if (index < 0 || index >= cells || size_t(index) >= map->Cells.size()) return;
  map->Cells[size_t(index)] = uint8_t(value & 0xFF);
}

void CmdMapWallCollision(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4) {
  Collide(e, object, a1, a2, a3, a4, true);
}
void CmdMapHitBoxCollision(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4) {
  Collide(e, object, a1, a2, a3, a4, false);
}

void CmdMapSlope(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Slope(e, object, a1, a2, a3, a4, true, Probe::Centre);
}
void CmdMapSlopeCeiling(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  Slope(e, object, a1, a2, a3, a4, false, Probe::Centre);
}
void CmdMapSlopeFloorEdge(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4) {
  Slope(e, object, a1, a2, a3, a4, true, Probe::LeadingEdge);
}
void CmdMapSlopeCeilingEdge(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4) {
  Slope(e, object, a1, a2, a3, a4, false, Probe::LeadingEdge);
}

void CmdGetMapTileAt(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  MapRecord* map = SizedMapOf(e, a2);
  if (!map) return;
  int64_t c = 0, r = 0;
  if (!CellAtSlots(e, object, *map, a3, a4, c, r)) return;
  SetVar(e, object, a1, double(r * map->Width + c));
  SetRetVal(e, object, CellAt(*map, c, r));
}

void CmdSetMapTileAt(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  MapRecord* map = SizedMapOf(e, a2);
  if (!map) return;
  int32_t value = SlotInt(e, object, a1);
  int64_t c = 0, r = 0;
  if (!CellAtSlots(e, object, *map, a3, a4, c, r)) return;
  CellAt(*map, c, r) = uint8_t(value & 0xFF);
}

void CmdReplaceMapTiles(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  MapRecord* map = MapOf(e, a1 == 0 ? object : a1);
  if (!map) return;
  int32_t from = SlotInt(e, object, a2), to = SlotInt(e, object, a3);
  if (from < 0 || from > 255) return;
  size_t cells = std::min<size_t>(
      map->Cells.size(), size_t(std::max(map->Width, 0)) * size_t(std::max(map->Height, 0)));
  for (size_t i = 0; i < cells; ++i)
    if (map->Cells[i] == from) map->Cells[i] = uint8_t(to & 0xFF);
}

void CmdGetMapSize(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  MapRecord* map = MapOf(e, a1);
  if (!map) return;
  SetVar(e, object, a2, map->Width);
  SetVar(e, object, a3, map->Height);
  SetVar(e, object, a4, map->CellSize);
}
