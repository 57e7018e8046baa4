#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/numeric.h"
#include "objects/map_record.h"
#include "objects/tile_window.h"

// The geometry of a zoomed 3D tile layer: the unscaled tile grid of the 2D routines, shifted
// so that it still covers the view once it is scaled by the zoom about the centre offset.

// One tile as a screen quad: its top-left corner, its side and its source rectangle in
// texels.
struct TileQuad {
  double x = 0, y = 0, size = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
};

// What the layer gives the geometry.
struct TileZoom {
  double zoom = 1;  // dZoom x 0.01
  int32_t centreX = 0, centreY = 0;
  bool linear = false;   // either texture filter linear
  bool unscaled = true;  // dZoom exactly 100
};

// At most this many rows and columns are walked: a zoom near 0 would otherwise ask for
// millions of quads a frame.
inline constexpr int64_t kMaxTileLines3D = 4096;

// Calls `quad(const TileQuad&)` for every non-empty tile of the grid. Nothing for a map
// without cell size or sheet columns, or a zoom that is not a finite number above 0.
template <typename F>
void ForEachTileQuad3D(const MapRecord& map, const TileWindow& w, const TileZoom& z, F quad) {
  int64_t s = map.CellSize, columns = map.SheetColumns;
  if (s <= 0 || columns <= 0 || !(z.zoom > 0) || !std::isfinite(z.zoom)) return;
  double u = z.linear ? 0.5 : 0.0;
  double v = z.unscaled ? 0.0 : (z.linear ? -0.9 : -0.5);
  double f = z.zoom * double(s);
  // The shifts in cells, bounded so that every position below stays inside 64 bits.
  constexpr double kShiftLimit = 1073741824.0;  // 2^30
  double dy = double(z.centreY) - w.Top, dx = double(z.centreX) - w.Left;
  double c = std::clamp((dy - z.zoom * dy) / f, -kShiftLimit, kShiftLimit);
  double h = std::clamp((dx - z.zoom * dx) / f, -kShiftLimit, kShiftLimit);
  int64_t firstRow = w.FirstRow - TruncToInt64(c);
  int64_t rows = std::min(TruncToInt64((double(w.Bottom) - w.Top) / f) + 4, kMaxTileLines3D);
  int64_t firstColumn = w.FirstColumn - TruncToInt64(h);
  int64_t cols = std::min(TruncToInt64((double(w.Right) - w.Left) / f) + 4, kMaxTileLines3D);
  if (rows <= 0 || cols <= 0) return;
  int64_t rowEnd = firstRow + rows, columnEnd = firstColumn + cols;
  int64_t shiftY = TruncToInt64(double(s) * c), shiftX = TruncToInt64(double(s) * h);
  int64_t y = w.Top + shiftY % s - s - shiftY - w.OffsetY;
  int64_t x0 = w.Left + shiftX % s - s - shiftX - w.OffsetX;
  for (int64_t row = firstRow; row < rowEnd; ++row, y += s) {
    int64_t x = x0;
    for (int64_t column = firstColumn; column < columnEnd; ++column, x += s) {
      int64_t t = TileAt(map, column, row);
      if (t <= 0) continue;
      double left = double(s * (t % columns)), top = double(s * (t / columns));
      TileQuad q;
      q.x = z.zoom * double(x) - z.zoom * z.centreX + z.centreX;
      q.y = z.zoom * double(y) - z.zoom * z.centreY + z.centreY;
      q.size = f;
      q.left = left + u;
      q.top = top + u;
      q.right = left + double(s) + v;
      q.bottom = top + double(s) + v;
      quad(q);
    }
  }
}
