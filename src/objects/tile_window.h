#pragma once
#include <cstdint>

// The window of map cells a tile-drawing routine walks: the cell (FirstColumn, FirstRow) goes
// at screen (Left - s - OffsetX, Top - s - OffsetY) for the map's cell size s, and the grid
// covers the view rectangle (Left, Top, Right, Bottom; right and bottom exclusive) with a
// margin of a cell or two. Columns and rows are 64-bit so that a layer scrolled far outside
// its map never overflows.
struct TileWindow {
  int64_t OffsetX = 0, OffsetY = 0;
  int64_t FirstColumn = 0, FirstRow = 0;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
