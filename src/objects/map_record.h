#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A tile map. Its file (little-endian): i32 width, height, cell size, sheet image (a scene
// image number), sheet columns, outside tile, area width, area height; then width x height
// cell bytes row by row, cell (x, y) at 32 + y * width + x. 0 is an empty cell, t > 0 tile t.
struct MapRecord {
  static constexpr size_t kHeaderSize = 32;
  // The largest map read: a bound on what a damaged size can make the reader allocate.
  static constexpr int64_t kMaxCells = int64_t(1) << 26;

  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Cells;
  int32_t CellSize = 0;
  int32_t SheetImage = 0;
  int32_t SheetColumns = 0;
  int32_t OutsideTile = 0;
  int32_t AreaWidth = 0;
  int32_t AreaHeight = 0;

  // Cell (x, y), or 0 outside the map.
  uint8_t Cell(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
    return Cells[size_t(y) * size_t(Width) + size_t(x)];
  }
};

// The tile of map cell (column, row): the cell's byte inside the map, the map's outside tile
// elsewhere. 0 is empty.
int64_t TileAt(const MapRecord& map, int64_t column, int64_t row);
