#include "scene/event_data.h"

#include <algorithm>
#include <cstring>

#include "engine.h"
#include "media/error_box.h"
#include "platform/text_encoding.h"
#include "scene/zero_run.h"

namespace {

constexpr const char* kEventDataMessage =
    "イベントデータファイルが開けませんでした。\nアプリケーションを終了します。";
constexpr const char* kIncludeMessage =
    "イベントデータファイルが開けませんでした。(インクルードイベント)\n"
    "アプリケーションを終了します。";

bool ReadEventFile(Engine& e, const std::string& name, EventImage& out) {
  std::vector<uint8_t> bytes;
  return e.platform.files->ReadAll(name, bytes) && ParseEventData(bytes, out);
}

}  // namespace

bool ParseEventData(const std::vector<uint8_t>& file, EventImage& out) {
  out = {};
  if (file.size() < 4) return false;
  int32_t size = LoadI32(file.data());
  if (size < int32_t(EventImageSize(0))) return false;
  uint64_t body = uint64_t(size) - EventImageSize(0);
  if (body % ObjectRecord::kSize != 0) return false;
  std::vector<uint8_t> image;
  if (!UnpackZeroRuns(file.data() + 4, file.size() - 4, size_t(size), image)) return false;
  out.counts = ObjectCounts::Read(image.data());
  if (out.counts.Total < 0 || uint64_t(out.counts.Total) != body / ObjectRecord::kSize) {
    out = {};
    return false;
  }
  out.records.resize(size_t(out.counts.Total));
  const uint8_t* p = image.data() + ObjectCounts::kSize;
  for (auto& r : out.records) {
    std::memcpy(r.bytes.data(), p, ObjectRecord::kSize);
    p += ObjectRecord::kSize;
  }
  out.screen = ScreenSettings::Read(p);
  return true;
}

void LoadEventData(Engine& e, const char* name) {
  ObjectData& d = e.objects;
  d.ObjectTable.clear();
  d.Counts = {};
  d.Screen = {};
  EventImage image;
  if (!ReadEventFile(e, name, image)) {
    ShowMessage(e, kEventDataMessage);
    e.shell.QuitFlag = 1;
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
    if (!ReadEventFile(e, name, include)) {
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
