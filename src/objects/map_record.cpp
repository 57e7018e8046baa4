/*
 * Bounds-checked tile lookup in 64-bit cell coordinates.
 */
#include "objects/map_record.h"

int64_t TileAt(const MapRecord& map, int64_t column, int64_t row) {
  if (column < 0 || row < 0 || column >= map.Width || row >= map.Height) return map.OutsideTile;
  size_t i = size_t(row) * size_t(map.Width) + size_t(column);
  // Cells shorter than width x height read as empty.
  return i < map.Cells.size() ? map.Cells[i] : 0;
}
