#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/memory_budget.h"

struct Engine;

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

// The 32-byte header of a map file (also stored with the map in saves): the numbers of
// `map`, its cells not included.
void WriteMapHeader(const MapRecord& map, uint8_t* header);
// A map of the header's numbers and no cells.
MapRecord ReadMapHeader(const uint8_t* header);

// The map of a file that could not be read: every number 0, one cell byte.
MapRecord EmptyMap();

// Reads a map file's bytes. False for a file shorter than its header or a size that is
// negative or too large; cells a short file lacks are 0. With a budget, the cells are taken
// from it before they are allocated, and a map it has no room for is refused too.
bool ParseMapFile(const std::vector<uint8_t>& file, MapRecord& out, BudgetLease* budget = nullptr);

// Reads a map file; its bytes and cells count against the memory budget (the cells until the
// scene is freed), and a map beyond it fails like a missing one. Failure shows the system's
// message, sets the quit flag and gives the empty map, so that map numbers stay in order.
MapRecord ReadMapFile(Engine& e, const char* name);
