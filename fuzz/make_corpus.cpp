// orv-fuzz-corpus <folder>: writes the damaged-file corpus of every reader into
// <folder>/<reader>/, made with the game-data builder from readable cases.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "gamedata/files.h"
#include "scene/event_data.h"
#include "scene/scene_file.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using gamedata::EventFile;

namespace {

// Replaces an older file of the same name. ok only ever turns false, so main can test it once
// after all cases have run.
struct Writer {
  fs::path root;
  bool ok = true;
  void operator()(const std::string& reader, const std::string& name, const Bytes& bytes) {
    fs::create_directories(root / reader);
    std::ofstream out(root / reader / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) ok = false;
  }
};

// Works on a copy, so one good file serves many cases. Cutting by the whole size or more gives an
// empty file instead of wrapping the unsigned difference.
Bytes Truncated(Bytes b, size_t by) {
  b.resize(b.size() > by ? b.size() - by : 0);
  return b;
}

// The length stays and only the field changes. Where four bytes do not fit at the offset, the copy
// comes back unchanged and without an error, so a wrong offset yields a duplicate of the good
// file.
Bytes WithI32(Bytes b, size_t at, int32_t v) {
  if (b.size() >= at + 4) StoreI32(b.data() + at, v);
  return b;
}

Bytes Append(Bytes b, const Bytes& more) {
  b.insert(b.end(), more.begin(), more.end());
  return b;
}

// An event file: a sprite, a route follower, a sheet-animated sprite, a map layer and an
// include reference, so that every index the readers use comes from the file.
EventFile Scene() {
  // The order of the Add calls fixes the record numbers: the follower's cPthEvt of 2 names the
  // path added third, and EventCases damages records 0, 1, 3 and 4 by number.
  EventFile f;
  ObjectRecord& sprite = f.Add();
  sprite.SetKind(kKindSprite);
  sprite.SetState(kStateActive);
  sprite.Set(field::dBMPID, 1);
  sprite.Set(field::dDrawFn, 27);
  sprite.Set(field::cDataCp, 1);
  ObjectRecord& follower = f.Add();
  follower.SetKind(kKindSprite);
  follower.SetState(kStateActive);
  follower.Set(field::cPthEvt, 2);
  follower.Set(field::dDrawFn, 35);
  ObjectRecord& path = f.Add();
  path.SetKind(kKindPath);
  path.Set(field::PathInitialSpeed, 0x3F800000u);
  ObjectRecord& sheet = f.Add();
  sheet.SetKind(kKindSprite);
  sheet.Set(field::SheetAnim, 1);
  sheet.Set(field::SheetColumns, 4);
  sheet.Set(field::CellWidth, 32);
  sheet.Set(field::CellHeight, 16);
  sheet.Set(field::InitFrm, int16_t(5));
  ObjectRecord& layer = f.Add();
  layer.SetKind(kKindMapLayer);
  layer.SetState(kStateActive);
  layer.Set(field::b(0), 0);
  layer.Set(field::dDrawFn, 4);
  ObjectRecord& array = f.Add();
  array.SetKind(kKindFloatArray);
  array.SetState(kStateKeptArray);
  f.counts = {0, 5, 0, 0, 0, 5};
  return f;
}

void EventCases(const std::string& reader, Writer& write, bool withIncludeHeader) {
  auto put = [&](const std::string& name, const Bytes& b) {
    // The include reader takes two (first, count) pairs before the file.
    Bytes header(16, 0);
    // The pair 3 and 5 asks for records 3 to 7, though Scene() adds only 0 to 5. With the header
    // even the empty case is 16 bytes long, enough to pass the size check in IncludeEvents.
    if (withIncludeHeader) {
      StoreI32(header.data(), 0);
      StoreI32(header.data() + 4, 2);
      StoreI32(header.data() + 8, 3);
      StoreI32(header.data() + 12, 5);
    }
    write(reader, name, withIncludeHeader ? Append(header, b) : b);
  };
  Bytes good = Scene().Bytes();
  put("good", good);
  put("empty", {});
  put("size-only", {0x2C, 0, 0});
  put("truncated-1", Truncated(good, 1));
  put("truncated-half", Truncated(good, good.size() / 2));
  put("one-byte-too-many", Append(good, {7}));
  // Zeros are packed as a 0 and a run length: this adds 255 zeros past the declared size, and
  // trailing-zero below ends on a 0 with no length after it.
  put("run-past-size", Append(good, {0, 255}));
  put("trailing-zero", Append(good, {0}));
  put("size-negative", WithI32(good, 0, -1));
  put("size-huge", WithI32(good, 0, 0x7FFFFFFF));
  put("size-not-whole-records", WithI32(good, 0, int32_t(EventImageSize(6)) + 1));
  put("size-other-count", WithI32(good, 0, int32_t(EventImageSize(5))));
  EventFile f = Scene();
  f.counts.Total = 1000000;
  f.keepTotal = true;
  put("total-disagrees", f.Bytes());
  f.counts.Total = -5;
  put("total-negative", f.Bytes());
  f = Scene();
  f.counts = {0, 0x7FFFFFFF, 0, 0, -0x7FFFFFFF, 0x7FFFFFFF};
  put("ranges-huge", f.Bytes());
  f = Scene();
  f.objects[0].Set(field::dBMPID, 0x7FFFFFFF);
  f.objects[1].Set(field::cPthEvt, -0x7FFFFFFF);
  f.objects[3].Set(field::SheetColumns, 0);
  f.objects[3].Set(field::CellWidth, 0x7FFFFFFF);
  f.objects[3].Set(field::InitFrm, int16_t(-32768));
  f.objects[4].Set(field::b(0), -1);
  put("indexes-out-of-range", f.Bytes());
  f = Scene();
  // This one record is changed step by step and the file written after each step, so a case keeps
  // what earlier steps set: the three bad names all go out with the range 0, 1.
  ObjectRecord& inc = f.Add();
  inc.SetKind(kKindInclude);
  inc.Set(field::IncludeFirst, 0);
  inc.Set(field::IncludeCount, 1);
  std::memset(inc.bytes.data() + field::kIncludeName, 'A', field::kIncludeNameSize);
  put("include-name-unterminated", f.Bytes());
  inc.SetIncludeName("..\\..\\etc\\passwd");
  put("include-name-leaves-folder", f.Bytes());
  inc.SetIncludeName("/etc/passwd");
  put("include-name-absolute", f.Bytes());
  // SceneLoad stores its input under this name, so in the load corpus the file includes itself.
  inc.SetIncludeName("input.evt");
  // First plus count exceeds an int32_t here, while -3 and 2 below lie wholly before record 0.
  inc.Set(field::IncludeFirst, 0x7FFFFFFF);
  inc.Set(field::IncludeCount, 0x7FFFFFFF);
  put("include-range-huge", f.Bytes());
  inc.Set(field::IncludeFirst, -3);
  inc.Set(field::IncludeCount, 2);
  put("include-range-negative", f.Bytes());
  inc.Set(field::IncludeFirst, 0);
  inc.Set(field::IncludeCount, 3);
  put("include-self", f.Bytes());
}

void SceneCases(Writer& write) {
  std::vector<SceneRecord> records(3);
  records[0].code = 10100;
  records[0].SetText("640");
  records[1].scene = 1;
  records[1].code = 600;
  records[1].SetText("e.evt");
  records[2].scene = 1;
  records[2].code = 100;
  // Fills the field to its last byte, so even the good file has a text whose end must come from
  // the field size.
  std::memset(records[2].text.data(), 'B', SceneRecord::kTextSize);
  Bytes good = SerializeSceneFile(records);
  write("scene", "good-unterminated-text", good);
  write("scene", "empty", {});
  write("scene", "count-only", {2, 0, 0, 0});
  write("scene", "truncated", Truncated(good, 10));
  write("scene", "count-negative", WithI32(good, 0, -2));
  write("scene", "count-minus-one", WithI32(good, 0, -1));
  write("scene", "count-huge", WithI32(good, 0, 0x7FFFFFFF));
  write("scene", "count-one-more", WithI32(good, 0, 3));
}

void MapCases(Writer& write) {
  MapRecord m;
  m.Width = 3;
  m.Height = 2;
  m.CellSize = 16;
  m.Cells = {1, 2, 3, 4, 5, 6};
  Bytes good = gamedata::MapFileBytes(m);
  write("map", "good", good);
  write("map", "empty", {});
  // The header takes 32 bytes and the cells 6, so cutting 7 leaves one byte less than a header;
  // cutting 4 below leaves two cells of six.
  write("map", "header-short", Truncated(good, 6 + 1));
  write("map", "cells-short", Truncated(good, 4));
  write("map", "width-negative", WithI32(good, 0, -3));
  write("map", "height-negative", WithI32(good, 4, -2));
  // The product is a positive 2^32, which is 0 in 32 bits, so a test of the product alone would
  // miss the signs. size-huge reaches the same product from positive sides; the one of
  // size-overflows is 1 in 32 bits.
  write("map", "both-negative", WithI32(WithI32(good, 0, -65536), 4, -65536));
  write("map", "size-overflows", WithI32(WithI32(good, 0, 0x7FFFFFFF), 4, 0x7FFFFFFF));
  write("map", "size-huge", WithI32(WithI32(good, 0, 65536), 4, 65536));
  write("map", "zero-width", WithI32(good, 0, 0));
}

void TextCases(Writer& write) {
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  write("text", "entries", text("ONE%%TWO%%THREE"));
  write("text", "inverted", gamedata::TextFileBytes("A%%%B%%", true));
  write("text", "empty", {});
  write("text", "inversion-mark-only", {0xFF});
  write("text", "percent-only", text("%"));
  write("text", "percent-runs", text("%%%%%%%"));
  // Given as bytes because a string literal passed to text() would end at the zero.
  write("text", "nul-inside", {'A', '%', '%', 0, 'B', '%', '%'});
  write("text", "double-byte-lead-at-end", {'A', '%', '%', 0x82});
}

// A save of a scene of four objects, the emitters 1 and 3 of two particles each, and two
// maps (2 x 2 on sheet 1, 1 x 1 on sheet 0), written field by field.
struct SaveWriter {
  Bytes b;
  SaveWriter& I32(int32_t v) {
    // Grow first, then take data(): resize can move the buffer.
    b.resize(b.size() + 4);
    StoreI32(b.data() + b.size() - 4, v);
    return *this;
  }
  SaveWriter& Tag(const char* t) {
    b.insert(b.end(), t, t + 2);
    return *this;
  }
  SaveWriter& Zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
};

// SaveFile in readers.cpp builds the matching scene, with the same two words in emitters 1 and 3
// and the same map sizes and sheets, so change both together.
Bytes GoodSave() {
  SaveWriter w;
  w.I32(1);
  for (int k = 0; k < 100; ++k) w.I32(k);
  w.I32(4).I32(4).I32(0).I32(0).I32(1).I32(2);
  for (int i = 0; i < 4; ++i) {
    ObjectRecord r;
    bool emitter = i == 1 || i == 3;
    r.SetKind(emitter ? kKindEmitter : kKindSprite);
    r.SetState(kStateActive);
    if (emitter) {
      r.SetWordAt(0x008, 2);
      r.SetWordAt(0x00C, 1);
    }
    w.b.insert(w.b.end(), r.bytes.begin(), r.bytes.end());
  }
  w.I32(0).I32(0).I32(640).I32(480).I32(0);
  for (int i : {1, 3}) w.Tag("SP").I32(i).I32(2).Zeros(80);
  w.Tag("SM");
  w.I32(2).I32(2).I32(16).I32(1).I32(4).I32(0).I32(2).I32(2).Zeros(4);
  w.I32(1).I32(1).I32(16).I32(0).I32(4).I32(0).I32(1).I32(1).Zeros(1);
  return w.b;
}

void SaveCases(Writer& write) {
  Bytes good = GoodSave();
  // 448 counts the ints around the records: 4 bytes for the scene, 400 for the globals, then 24
  // before and 20 after the records of 1032 bytes. So blocks is 4576 and, with two particle blocks
  // of 90 bytes, maps is 4756. A field added in GoodSave shifts these and the offsets 404, 408 and
  // 420.
  size_t blocks = 448 + 4 * 1032;
  size_t maps = blocks + 2 * 90;
  write("save", "good", good);
  write("save", "empty", {});
  write("save", "scene-only", {1, 0, 0, 0});
  // Truncated takes the bytes to drop, so this keeps the first 404: the scene and all 100 globals.
  // The next two keep 300, inside the globals, and 1000, inside the first record.
  write("save", "globals-only", WithI32(Truncated(good, good.size() - 404), 0, -1));
  write("save", "globals-cut", Truncated(good, good.size() - 300));
  write("save", "records-cut", Truncated(good, good.size() - 1000));
  write("save", "count-negative", WithI32(good, 404, -1));
  write("save", "count-huge", WithI32(good, 404, 0x7FFFFFFF));
  write("save", "count-more-than-the-scene", WithI32(good, 404, 5));
  write("save", "count-fewer", WithI32(good, 404, 2));
  write("save", "ranges-outside", WithI32(WithI32(good, 408, 99), 420, -7));
  // After the two-byte tag come the object number at +2 and the particle count at +6.
  write("save", "particle-count-negative", WithI32(good, blocks + 6, -2));
  write("save", "particle-count-huge", WithI32(good, blocks + 6, 0x7FFFFFFF));
  write("save", "particle-count-other", WithI32(good, blocks + 6, 1));
  write("save", "particle-object-negative", WithI32(good, blocks + 2, -5));
  write("save", "particle-object-huge", WithI32(good, blocks + 2, 0x7FFFFFFF));
  write("save", "particles-cut", Truncated(good, good.size() - blocks - 20));
  write("save", "map-width-negative", WithI32(good, maps + 2, -2));
  write("save", "map-size-overflows",
        WithI32(WithI32(good, maps + 2, 0x7FFFFFFF), maps + 6, 0x7FFFFFFF));
  write("save", "map-width-zero", WithI32(good, maps + 2, 0));
  // The last map ends in a single cell byte, so cutting two also takes a byte of its header.
  write("save", "maps-cut", Truncated(good, 2));
  write("save", "stray-tags", Append(Truncated(good, good.size() - blocks), {'S', 'S', 'Q', 'S'}));
}

void ReplayCases(Writer& write) {
  SaveWriter w;
  w.I32(777).I32(4);
  for (auto [mask, frames] : {std::pair{0, 10}, {1, 5}, {0x22, 3}, {0xFF, 0}}) {
    // An entry is 8 bytes, the mask, three zeros and the frames, so the first frames value lies at
    // 8 + 4, where negative-frames writes.
    w.b.push_back(uint8_t(mask));
    w.Zeros(3).I32(frames);
  }
  Bytes good = w.b;
  write("replay", "good", good);
  write("replay", "empty", {});
  write("replay", "seed-only", {1, 0, 0, 0});
  write("replay", "count-negative", WithI32(good, 4, -3));
  write("replay", "count-huge", WithI32(good, 4, 0x7FFFFFFF));
  write("replay", "entries-cut", Truncated(good, 5));
  // Drops the closing entry of 0 frames and lowers the count to 3 to match, so the missing end
  // marker is the only damage.
  write("replay", "no-end-marker", WithI32(Truncated(good, 8), 4, 3));
  write("replay", "negative-frames", WithI32(good, 8 + 4, -10));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orv-fuzz-corpus <folder>\n");
    return 2;
  }
  Writer write{argv[1]};
  // The folder names are those EntryByName accepts. Of the three readers given the event cases,
  // only include expects the 16-byte header.
  SceneCases(write);
  EventCases("events", write, false);
  EventCases("include", write, true);
  EventCases("load", write, false);
  MapCases(write);
  TextCases(write);
  SaveCases(write);
  ReplayCases(write);
  if (!write.ok) {
    std::fprintf(stderr, "orv-fuzz-corpus: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
