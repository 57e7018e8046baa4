/*
 * Turns map files into MapRecords and writes their headers back out. ReadMapFile reads the bytes
 * within the memory budget, ParseMapFile checks the header and fills the cells, and a failure ends
 * in a message, the quit flag and a one-cell map. Saves use the same header layout, so both header
 * functions must keep identical offsets.
 */
#include "scene/map_file.h"

#include <algorithm>
#include <new>

#include "common/budgeted_read.h"
#include "common/bytes.h"
#include "engine.h"
#include "media/error_box.h"

MapRecord EmptyMap() {
  MapRecord m;
  m.Cells.assign(1, 0);
  return m;
}

void WriteMapHeader(const MapRecord& m, uint8_t* p) {
  StoreI32(p, m.Width);
  StoreI32(p + 4, m.Height);
  StoreI32(p + 8, m.CellSize);
  StoreI32(p + 12, m.SheetImage);
  StoreI32(p + 16, m.SheetColumns);
  StoreI32(p + 20, m.OutsideTile);
  StoreI32(p + 24, m.AreaWidth);
  StoreI32(p + 28, m.AreaHeight);
}

MapRecord ReadMapHeader(const uint8_t* p) {
  MapRecord m;
  m.Width = LoadI32(p);
  m.Height = LoadI32(p + 4);
  m.CellSize = LoadI32(p + 8);
  m.SheetImage = LoadI32(p + 12);
  m.SheetColumns = LoadI32(p + 16);
  m.OutsideTile = LoadI32(p + 20);
  m.AreaWidth = LoadI32(p + 24);
  m.AreaHeight = LoadI32(p + 28);
  return m;
}

bool ParseMapFile(const std::vector<uint8_t>& file, MapRecord& out, BudgetLease* budget) {
  out = EmptyMap();
  if (file.size() < MapRecord::kHeaderSize) return false;
  const uint8_t* p = file.data();
  MapRecord m = ReadMapHeader(p);
  if (m.Width < 0 || m.Height < 0) return false;
  // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit below. A
  // zero side is accepted and gives no cells.
  int64_t cells = int64_t(m.Width) * int64_t(m.Height);
  if (cells > MapRecord::kMaxCells) return false;
  if (budget && !budget->Take(uint64_t(cells))) return false;
  m.Cells.assign(size_t(cells), 0);
  // A 10 by 10 map with 60 bytes behind its header copies 60 cells and leaves 40 at 0; surplus
  // bytes are ignored.
  size_t stored = std::min<size_t>(size_t(cells), file.size() - MapRecord::kHeaderSize);
  std::copy_n(p + MapRecord::kHeaderSize, stored, m.Cells.begin());
  out = std::move(m);
  return true;
}

namespace {

// A map file holds its header and at most the cells a map may have; bytes behind them are
// never read.
constexpr uint64_t kLargestMapFile = MapRecord::kHeaderSize + uint64_t(MapRecord::kMaxCells);

bool ReadWithin(Engine& e, const char* name, MapRecord& m) {
  BudgetLease loading(e.budget), cells(e.budget);
  try {
    std::vector<uint8_t> bytes;
    if (ReadWithinBudget(*e.platform.files, name, kLargestMapFile, loading, bytes) !=
            ReadResult::Ok ||
        !ParseMapFile(bytes, m, &cells))
      return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Reached only on success, so a failed map leaves no charge with the scene; the file bytes'
  // lease is never handed over.
  e.scene.Held.Absorb(cells);
  return true;
}

}  // namespace

MapRecord ReadMapFile(Engine& e, const char* name) {
  MapRecord m;
  if (!ReadWithin(e, name, m)) {
    ShowMessage(e, "マップファイルが開けませんでした。\nアプリケーションを終了します。");
    e.shell.QuitFlag = 1;
    return EmptyMap();
  }
  return m;
}
