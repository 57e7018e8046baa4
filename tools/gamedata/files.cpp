/*
 * Turns game data held in memory into the bytes of the game's files, and names and values given as
 * text into fields of object records. The writers return whole files as byte vectors and leave the
 * disk to their callers. An event file takes two stages: a plain image of counts, records and
 * screen settings is laid out, then packed behind its length. Fields can be set by name, through a
 * table built once, or by offset and type; both ways end in one helper that parses the number,
 * checks the bounds and only then stores it. Bad text is reported by returning false.
 */
#include "gamedata/files.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "common/bytes.h"
#include "scene/event_data.h"

namespace gamedata {

// Copies nonzero bytes as they are and replaces a run of zeros with a zero and the run's length: 5
// 0 0 0 7 becomes 5 0 3 7. A single zero grows to two bytes, so the result can be longer than the
// input. Empty input gives empty output.
std::vector<uint8_t> PackZeroRuns(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < bytes.size();) {
    if (bytes[i] != 0) {
      out.push_back(bytes[i++]);
      continue;
    }
    // The byte at i is known to be zero, so the loop below takes at least one and i moves on. The
    // limit of 255 keeps the length in one byte; a longer run goes on in a new pair, so 300 zeros
    // become 0 255 0 45.
    size_t run = 0;
    while (i < bytes.size() && bytes[i] == 0 && run < 255) ++run, ++i;
    out.push_back(0);
    out.push_back(uint8_t(run));
  }
  return out;
}

// Lays out the unpacked file: the counts, the records back to back, then the screen settings.
// Nothing checks p against the end of the buffer, so EventImageSize must cover all three parts.
std::vector<uint8_t> EventFile::Image() const {
  std::vector<uint8_t> image(EventImageSize(objects.size()));
  ObjectCounts c = counts;
  // The total normally follows the list, whatever counts holds. With keepTotal set, the stored
  // number is written even if it differs from the objects present. The change is made on a copy,
  // so the EventFile stays as it was.
  if (!keepTotal) c.Total = int32_t(objects.size());
  c.Write(image.data());
  uint8_t* p = image.data() + ObjectCounts::kSize;
  for (const ObjectRecord& r : objects) {
    std::memcpy(p, r.bytes.data(), ObjectRecord::kSize);
    p += ObjectRecord::kSize;
  }
  // The loop has left p just behind the last record, or just behind the counts when there are no
  // objects.
  screen.Write(p);
  return image;
}

// Puts a four-byte length in front of the packed image. The length is that of the image before
// packing, and it is not run through PackZeroRuns itself.
std::vector<uint8_t> EventFile::Bytes() const {
  std::vector<uint8_t> image = Image();
  std::vector<uint8_t> out(4);
  StoreI32(out.data(), int32_t(image.size()));
  std::vector<uint8_t> packed = PackZeroRuns(image);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// Writes eight 32-bit header numbers and then one byte per cell. Cells must already agree with
// Width and Height, since neither is compared with it here.
std::vector<uint8_t> MapFileBytes(const MapRecord& m) {
  std::vector<uint8_t> out(MapRecord::kHeaderSize);
  // The order here is the order in the file. The eight numbers take 32 bytes, which kHeaderSize
  // has to cover.
  const int32_t header[8] = {m.Width,        m.Height,      m.CellSize,  m.SheetImage,
                             m.SheetColumns, m.OutsideTile, m.AreaWidth, m.AreaHeight};
  for (int k = 0; k < 8; ++k) StoreI32(out.data() + 4 * k, header[k]);
  out.insert(out.end(), m.Cells.begin(), m.Cells.end());
  return out;
}

// Expects text that is already CP932. The inverted form starts with a plain 0xFF as its mark,
// followed by every byte with its bits flipped: 0x41 becomes 0xBE. Empty text gives an empty file,
// or just the mark when inverted.
std::vector<uint8_t> TextFileBytes(const std::string& cp932, bool inverted) {
  std::vector<uint8_t> out;
  if (inverted) out.push_back(0xFF);
  // The ~ works on a whole int, so the outer cast is needed to cut the result back to one byte.
  for (char c : cp932) out.push_back(inverted ? uint8_t(~uint8_t(c)) : uint8_t(c));
  return out;
}

// Builds an uncompressed 24-bit BMP in a single colour: a 14-byte file header, a 40-byte info
// header and the rows. Width and height must not be negative, because the size is computed in
// size_t. Rows of a positive height are stored bottom up, which cannot be seen in a picture of one
// colour.
std::vector<uint8_t> SolidBmp(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  // BMP rows end on a multiple of four bytes. A width of 2 needs 6 bytes and is rounded up to 8; a
  // width of 4 needs 12 and stays at 12.
  size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
  size_t pixels = stride * size_t(height);
  // The zero fill also supplies the row padding and the header fields not set below, among them
  // the compression field, where 0 means none.
  std::vector<uint8_t> out(54 + pixels, 0);
  out[0] = 'B';
  out[1] = 'M';
  StoreU32(&out[2], uint32_t(out.size()));
  // Pixels start right after both headers, 14 + 40 = 54 bytes in.
  StoreU32(&out[10], 54);
  StoreU32(&out[14], 40);
  StoreI32(&out[18], width);
  StoreI32(&out[22], height);
  // One plane, then 24 bits per pixel, which fixes the three bytes per pixel used in the stride.
  StoreU16(&out[26], 1);
  StoreU16(&out[28], 24);
  StoreU32(&out[34], uint32_t(pixels));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &out[54 + size_t(y) * stride + size_t(x) * 3];
      // BMP stores a pixel as blue, green, red, the reverse of the parameter order.
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
  return out;
}

namespace {

// How a field is stored in the record; it decides the number of bytes written and how the parsed
// number is converted.
enum class Type { I32, I16, F32, U8 };
struct Named {
  uint32_t offset;
  Type type;
};

// Built by the lambda on the first call and shared afterwards, so the returned reference stays
// valid. A new field needs an entry in the list for its storage type, or SetObjectField will not
// know its name.
const std::map<std::string, Named>& FieldNames() {
  static const std::map<std::string, Named> names = [] {
    std::map<std::string, Named> m;
    using namespace field;
    // One list per storage type, so the tag is written once, after the loop. The plain I32 in
    // these lists is the field type from the field namespace; Type::I32 is the tag declared above.
    for (auto [n, f] :
         std::initializer_list<std::pair<const char*, I32>>{{"cNowSt", cNowSt},
                                                            {"cInitX", cInitX},
                                                            {"cInitY", cInitY},
                                                            {"InitZ", InitZ},
                                                            {"cHitRan", cHitRan},
                                                            {"cParent", cParent},
                                                            {"cMAngle", cMAngle},
                                                            {"SortNext", SortNext},
                                                            {"dLayer", dLayer},
                                                            {"cHitDir", cHitDir},
                                                            {"cActEvt", cActEvt},
                                                            {"RasterSign", RasterSign},
                                                            {"cDataCp", cDataCp},
                                                            {"LastAnim", LastAnim},
                                                            {"dSXsiz", dSXsiz},
                                                            {"dSYsiz", dSYsiz},
                                                            {"SrcX1", SrcX1},
                                                            {"SrcY1", SrcY1},
                                                            {"cAnimY", cAnimY},
                                                            {"SrcX2", SrcX2},
                                                            {"SrcY2", SrcY2},
                                                            {"SheetAnim", SheetAnim},
                                                            {"cAnimSp", cAnimSp},
                                                            {"dAngle", dAngle},
                                                            {"dDwType", dDwType},
                                                            {"dFallSp", dFallSp},
                                                            {"cPthEvt", cPthEvt},
                                                            {"dWaveWt", dWaveWt},
                                                            {"dTilXSp", dTilXSp},
                                                            {"dWaveSz", dWaveSz},
                                                            {"dTilYSp", dTilYSp},
                                                            {"dWaveSp", dWaveSp},
                                                            {"dDwSize", dDwSize},
                                                            {"cTexRev", cTexRev},
                                                            {"dWaveMd", dWaveMd},
                                                            {"dLineIv", dLineIv},
                                                            {"dGapSz", dGapSz},
                                                            {"dBlend", dBlend},
                                                            {"dDrawFn", dDrawFn},
                                                            {"dBMPID", dBMPID},
                                                            {"SheetColumns", SheetColumns},
                                                            {"CellWidth", CellWidth},
                                                            {"CellHeight", CellHeight},
                                                            {"MotionType", MotionType},
                                                            {"EventObject", EventObject},
                                                            {"LineCounter", LineCounter},
                                                            {"cRetVal", cRetVal},
                                                            {"ParentFrame", ParentFrame},
                                                            {"cAnmCnt", cAnmCnt},
                                                            {"cHitEvt", cHitEvt},
                                                            {"cHitX1", cHitX1},
                                                            {"cHitY1", cHitY1},
                                                            {"cHitX2", cHitX2},
                                                            {"cHitY2", cHitY2},
                                                            {"cScrCnt", cScrCnt},
                                                            {"cNowFlg", cNowFlg},
                                                            {"CentOffX", CentOffX},
                                                            {"CentOffY", CentOffY},
                                                            {"dDrawX1", dDrawX1},
                                                            {"dDrawY1", dDrawY1},
                                                            {"dDrawX2", dDrawX2},
                                                            {"dDrawY2", dDrawY2},
                                                            {"Kind", Kind},
                                                            {"IncludeFirst", IncludeFirst},
                                                            {"IncludeCount", IncludeCount}})
      m[n] = {f.offset, Type::I32};
    // The list a field stands in matters: tagged as I32, a value of 1.5 would be stored as the
    // integer 1, and a reader expecting float bits would get something else entirely.
    for (auto [n, f] :
         std::initializer_list<std::pair<const char*, F32>>{{"cMSpeed", cMSpeed},
                                                            {"RasterPhase", RasterPhase},
                                                            {"TileScrollX", TileScrollX},
                                                            {"TileScrollY", TileScrollY},
                                                            {"cXpos", cXpos},
                                                            {"cYpos", cYpos},
                                                            {"cZpos", cZpos},
                                                            {"cXnpos", cXnpos},
                                                            {"cYnpos", cYnpos},
                                                            {"cZnpos", cZnpos},
                                                            {"cPtNSpd", cPtNSpd},
                                                            {"dZoom", dZoom},
                                                            {"cXadd", cXadd},
                                                            {"cYadd", cYadd},
                                                            {"cZadd", cZadd},
                                                            {"TimeScale", TimeScale},
                                                            {"cXlsadd", cXlsadd},
                                                            {"cYlsadd", cYlsadd},
                                                            {"dXdwpos", dXdwpos},
                                                            {"dYdwpos", dYdwpos},
                                                            {"PathAccel", PathAccel},
                                                            {"PathDecel", PathDecel}})
      m[n] = {f.offset, Type::F32};
    // These are two bytes wide. Storing them as I32 would also overwrite the two bytes that
    // follow.
    for (auto [n, f] : std::initializer_list<std::pair<const char*, I16>>{{"cNowAnm", cNowAnm},
                                                                          {"InitAnm", InitAnm},
                                                                          {"cNowFrm", cNowFrm},
                                                                          {"InitFrm", InitFrm},
                                                                          {"cPtNPoi", cPtNPoi},
                                                                          {"cPtWait", cPtWait},
                                                                          {"PtBaseX", PtBaseX},
                                                                          {"PtBaseY", PtBaseY}})
      m[n] = {f.offset, Type::I16};
    // The same word as cInitY, but stored as a float, so the name used decides the bits: cInitY 1
    // stores the integer 1, while PathInitialSpeed 1.5 stores 0x3FC00000.
    m["PathInitialSpeed"] = {PathInitialSpeed.offset, Type::F32};
    // The numbered fields get their names from their index, starting at 0, so the names follow the
    // kUser constants when those change.
    for (uint32_t k = 0; k < kUserB; ++k) m["b" + std::to_string(k)] = {b(k).offset, Type::I32};
    for (uint32_t k = 0; k < kUserI; ++k) m["i" + std::to_string(k)] = {i(k).offset, Type::I32};
    for (uint32_t k = 0; k < kUserL; ++k) m["l" + std::to_string(k)] = {l(k).offset, Type::I32};
    // Here f is again the function from the field namespace; the f of the loops above went out of
    // scope with them.
    for (uint32_t k = 0; k < kUserFloats; ++k)
      m["f" + std::to_string(k)] = {f(k).offset, Type::F32};
    return m;
  }();
  return names;
}

// Accepts a string only if all of it is a number, so 12x and an empty string fail. Decimal reading
// comes first, which makes 010 ten rather than octal eight. v may be overwritten even when the
// result is false, so use it only after true.
bool ParseNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  if (*end == '\0') return true;
  long long i = std::strtoll(s.c_str(), &end, 0);  // 0x... forms
  if (*end != '\0') return false;
  v = double(i);
  return true;
}

// Parses, then checks the bounds, then stores, so a false result leaves the record untouched.
// Integer types drop the fraction toward zero: 2.7 stores 2 and -2.7 stores -2.
bool SetTyped(ObjectRecord& r, uint32_t offset, Type type, const std::string& value) {
  double v;
  if (!ParseNumber(value, v)) return false;
  switch (type) {
    case Type::I32:
      // A field may end exactly at the record's size, but not one byte beyond it.
      if (offset + 4 > ObjectRecord::kSize) return false;
      // Going through int64_t lets a full 32-bit pattern be written as a positive number:
      // 0xFFFFFFFF is stored as -1. The narrower integer types keep their low bits in the same
      // way.
      r.Set(RecordField<int32_t>{offset}, int32_t(int64_t(v)));
      return true;
    case Type::I16:
      if (offset + 2 > ObjectRecord::kSize) return false;
      r.Set(RecordField<int16_t>{offset}, int16_t(int64_t(v)));
      return true;
    case Type::F32:
      if (offset + 4 > ObjectRecord::kSize) return false;
      r.Set(RecordField<float>{offset}, float(v));
      return true;
    case Type::U8:
      if (offset + 1 > ObjectRecord::kSize) return false;
      r.Set(RecordField<uint8_t>{offset}, uint8_t(int64_t(v)));
      return true;
  }
  return false;
}

}  // namespace

// The && keeps it from being used when the name is unknown. An unknown name and an unreadable
// value both give false, so a caller cannot tell them apart.
bool SetObjectField(ObjectRecord& r, const std::string& name, const std::string& value) {
  auto it = FieldNames().find(name);
  return it != FieldNames().end() && SetTyped(r, it->second.offset, it->second.type, value);
}

// Sets a field by its place in the record, for bytes that have no name in the table. The type must
// be one of the four listed, so f64 is refused, and SetTyped refuses an offset too close to the
// end. Nothing checks that the offset is where a field begins.
bool SetObjectFieldAt(ObjectRecord& r, uint32_t offset, const std::string& type,
                      const std::string& value) {
  static const std::map<std::string, Type> types = {
      {"i32", Type::I32}, {"i16", Type::I16}, {"f32", Type::F32}, {"u8", Type::U8}};
  auto it = types.find(type);
  return it != types.end() && SetTyped(r, offset, it->second, value);
}

// Tries the names first and then a plain number, so a kind without a name can still be given. Such
// a number is not compared with the known kinds. On false, kind keeps its old value.
bool KindByName(const std::string& name, int32_t& kind) {
  static const std::map<std::string, int32_t> kinds = {{"sprite", kKindSprite},
                                                       {"path", kKindPath},
                                                       {"array", kKindFloatArray},
                                                       {"include", kKindInclude},
                                                       {"event", kKindEvent},
                                                       {"camera", kKindCamera},
                                                       {"maplayer", kKindMapLayer},
                                                       {"cameradepth", kKindCameraByDepth},
                                                       {"camerabottom", kKindCameraByBottom},
                                                       {"emitter", kKindEmitter},
                                                       {"pausedemitter", kKindPausedEmitter}};
  auto it = kinds.find(name);
  if (it != kinds.end()) {
    kind = it->second;
    return true;
  }
  double v;
  if (!ParseNumber(name, v)) return false;
  // Converts straight from double, without the 64-bit step SetTyped takes, so the number has to
  // fit an int32_t.
  kind = int32_t(v);
  return true;
}

// Follows the same steps as KindByName with a table of its own: active gives kStateActive, a
// number is taken as it stands, and other text returns false with state unchanged.
bool StateByName(const std::string& name, int32_t& state) {
  static const std::map<std::string, int32_t> states = {{"killed", kStateKilled},
                                                        {"keptarray", kStateKeptArray},
                                                        {"stopped", kStateStopped},
                                                        {"active", kStateActive}};
  auto it = states.find(name);
  if (it != states.end()) {
    state = it->second;
    return true;
  }
  double v;
  if (!ParseNumber(name, v)) return false;
  state = int32_t(v);
  return true;
}

}  // namespace gamedata
