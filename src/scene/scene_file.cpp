/*
 * Converts scene records between their byte layout and memory, and fills the engine's scene table
 * from disk. ReadSceneFile goes through ReadWithin, which charges the budget before ParseSceneFile
 * builds the table one fixed-size slot at a time. SerializeSceneFile is the inverse of the parser.
 * The inner functions only return false; the message and the quit flag are set in ReadSceneFile
 * alone.
 */
#include "scene/scene_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "common/budgeted_read.h"
#include "common/bytes.h"
#include "engine.h"
#include "media/error_box.h"

std::string SceneRecord::Text() const {
  auto end = std::find(text.begin(), text.end(), '\0');
  return std::string(text.begin(), end);
}

void SceneRecord::SetText(const std::string& s) {
  // Clearing first and copying at most 127 bytes keeps a NUL at the end; longer text is cut there.
  text.fill(0);
  std::memcpy(text.data(), s.data(), std::min(s.size(), kTextSize - 1));
}

SceneRecord SceneRecord::Read(const uint8_t* b) {
  SceneRecord r;
  r.scene = LoadI32(b + kSceneOffset);
  r.code = LoadI32(b + kCodeOffset);
  std::memcpy(r.text.data(), b + kTextOffset, kTextSize);
  return r;
}

void SceneRecord::Write(uint8_t* b) const {
  StoreI32(b + kSceneOffset, scene);
  StoreI32(b + kCodeOffset, code);
  std::memcpy(b + kTextOffset, text.data(), kTextSize);
}

bool ParseSceneFile(const std::vector<uint8_t>& bytes, std::vector<SceneRecord>& out) {
  out.clear();
  if (bytes.size() < 4) return false;
  int32_t last = LoadI32(bytes.data());
  if (last < -1) return false;
  // Widened before adding 1, so the largest i32 cannot overflow; -1 gives 0 records, a valid empty
  // table.
  uint64_t count = uint64_t(int64_t(last) + 1);
  // Dividing the size avoids a large product: 276 bytes hold (276 - 4) / 136 = 2 records, so a
  // count word above 1 fails. Extra bytes at the end are ignored.
  if ((bytes.size() - 4) / SceneRecord::kSize < count) return false;
  out.reserve(count);
  for (uint64_t i = 0; i < count; ++i)
    out.push_back(SceneRecord::Read(bytes.data() + 4 + i * SceneRecord::kSize));
  return true;
}

std::vector<uint8_t> SerializeSceneFile(const std::vector<SceneRecord>& records) {
  std::vector<uint8_t> bytes(4 + records.size() * SceneRecord::kSize);
  StoreI32(bytes.data(), static_cast<int32_t>(records.size()) - 1);
  for (size_t i = 0; i < records.size(); ++i)
    records[i].Write(bytes.data() + 4 + i * SceneRecord::kSize);
  return bytes;
}

namespace {

// The most a scene file can hold: its count is an i32, the index of the last record.
constexpr uint64_t kLargestSceneFile =
    4 + (uint64_t(std::numeric_limits<int32_t>::max()) + 1) * SceneRecord::kSize;

// The file's bytes and the table made of them count against the budget while it is read.
bool ReadWithin(Engine& e, const char* name) {
  BudgetLease loading(e.budget);
  try {
    std::vector<uint8_t> bytes;
    if (ReadWithinBudget(*e.platform.files, name, kLargestSceneFile, loading, bytes) !=
        ReadResult::Ok)
      return false;
    // Leaves the 4 count bytes in, so this is never below the number of records the parser
    // reserves.
    uint64_t records = bytes.size() / SceneRecord::kSize;
    return loading.Take(records * sizeof(SceneRecord)) && ParseSceneFile(bytes, e.scene.SceneTable);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

void ReadSceneFile(Engine& e, const char* name) {
  if (!ReadWithin(e, name)) {
    // A failure before parsing would otherwise leave the previous records in the table.
    e.scene.SceneTable.clear();
    ShowMessage(e, "シーンファイルが開けませんでした。\nアプリケーションを終了します。");
    e.shell.QuitFlag = 1;
  }
}
