#include "scene/event_data.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "common/budgeted_read.h"
#include "engine.h"
#include "media/error_box.h"
#include "platform/text/text_encoding.h"
#include "scene/zero_run.h"

namespace {

constexpr const char* kEventDataMessage =
    "イベントデータファイルが開けませんでした。\nアプリケーションを終了します。";
constexpr const char* kIncludeMessage =
    "イベントデータファイルが開けませんでした。(インクルードイベント)\n"
    "アプリケーションを終了します。";

// An event file packs an image of at most the largest i32 of bytes, each byte stored as
// itself or, for a lone zero, as a run of one: twice that at most, with its size word.
constexpr uint64_t kLargestEventFile = 4 + 2 * uint64_t(std::numeric_limits<int32_t>::max());

// Reads and parses an event file within the budget: its bytes count against `loading` while
// it is read, the records it makes against `records`.
bool ReadEventFile(Engine& e, const std::string& name, BudgetLease& loading, BudgetLease& records,
                   EventImage& out) {
  try {
    std::vector<uint8_t> bytes;
    return ReadWithinBudget(*e.platform.files, name, kLargestEventFile, loading, bytes) ==
               ReadResult::Ok &&
           ParseEventData(bytes, out, &records);
  } catch (const std::bad_alloc&) {
    out = {};
    return false;
  }
}

}  // namespace

bool ParseEventData(const std::vector<uint8_t>& file, EventImage& out, BudgetLease* budget) {
  out = {};
  if (file.size() < 4) return false;
  int32_t size = LoadI32(file.data());
  if (size < int32_t(EventImageSize(0))) return false;
  uint64_t body = uint64_t(size) - EventImageSize(0);
  if (body % ObjectRecord::kSize != 0) return false;
  const uint8_t* packed = file.data() + 4;
  size_t packedSize = file.size() - 4;
  // Counted first, so a damaged file costs no memory; then unpacked straight into the
  // records.
  if (UnpackedSize(packed, packedSize) != uint64_t(size)) return false;
  ZeroRunCursor in(packed, packedSize);
  uint8_t head[ObjectCounts::kSize];
  if (!in.Read(head, sizeof head)) return false;
  out.counts = ObjectCounts::Read(head);
  uint64_t n = body / ObjectRecord::kSize;
  if (out.counts.Total < 0 || uint64_t(out.counts.Total) != n) {
    out = {};
    return false;
  }
  // Room for the scratch record the table adds, so adding it never copies the table.
  if (budget && !budget->Take((n + 1) * ObjectRecord::kSize)) {
    out = {};
    return false;
  }
  out.records.reserve(size_t(n) + 1);
  out.records.resize(size_t(n));
  for (auto& r : out.records) (void)in.Read(r.bytes.data(), ObjectRecord::kSize);
  uint8_t tail[ScreenSettings::kSize];
  (void)in.Read(tail, sizeof tail);
  out.screen = ScreenSettings::Read(tail);
  return true;
}

void ReportEventDataFailure(Engine& e) {
  ShowMessage(e, kEventDataMessage);
  e.shell.QuitFlag = 1;
}

void LoadEventData(Engine& e, const char* name) {
  ObjectData& d = e.objects;
  d.ObjectTable.clear();
  d.Counts = {};
  d.Screen = {};
  EventImage image;
  BudgetLease loading(e.budget), records(e.budget);
  if (!ReadEventFile(e, name, loading, records, image)) {
    ReportEventDataFailure(e);
    return;
  }
  d.ObjectTable = std::move(image.records);
  d.ObjectTable.emplace_back();  // the scratch record, zero
  ClearNextObject(d);
  ObjectCounts c = image.counts;
  int32_t n = c.Total;
  c.Direct = std::clamp(c.Direct, 0, n);
  c.CameraFirst = std::clamp(c.CameraFirst, 0, n);
  c.CameraCount = std::clamp(c.CameraCount, 0, n - c.CameraFirst);
  d.Counts = c;
  d.Screen = image.screen;
  e.scene.Held.Absorb(records);
}

IncludeResult SpliceInclude(ObjectData& d, int32_t index, const EventImage& include) {
  const ObjectRecord* ref = d.At(index);
  if (!ref || index >= d.Count()) return IncludeResult::OutOfRange;
  int64_t first = ref->Get(field::IncludeFirst);
  int64_t count = ref->Get(field::IncludeCount);
  int64_t m = int64_t(include.records.size());
  if (first + count > m || int64_t(index) + count > d.Count() || (count > 0 && first < 0))
    return IncludeResult::OutOfRange;
  for (int64_t j = 0; j < count; ++j)
    d.ObjectTable[size_t(index + j)] = include.records[size_t(first + j)];
  return IncludeResult::Ok;
}

void ReadIncludeEvents(Engine& e) {
  ObjectData& d = e.objects;
  for (int32_t i = 0; i < d.Count(); ++i) {
    const ObjectRecord& ref = d.ObjectTable[size_t(i)];
    if (ref.Kind() != kKindInclude) continue;
    std::string name = ref.IncludeName();
    EventImage include;
    BudgetLease loading(e.budget), records(e.budget);  // until the include is spliced
    if (!ReadEventFile(e, name, loading, records, include)) {
      ShowMessage(e, kIncludeMessage);
      e.shell.QuitFlag = 1;
      return;
    }
    if (SpliceInclude(d, i, include) != IncludeResult::Ok) {
      ShowMessage(e, platform::Cp932ToUtf8(name));
      ShowMessage(e, kIncludeMessage);
      e.shell.QuitFlag = 1;
      return;
    }
  }
}
