/*
 * Converts between the raw little-endian bytes of a record and the values callers use, and
 * restarts objects from their initial fields. The accessors turn an element number into a byte
 * offset and refuse numbers outside the group, so bad game data reads as empty and stores nothing.
 * Callers of the header and trailer conversions must supply `kSize` bytes. A restart ends by
 * choosing the draw rectangle, for sheet objects through the cell calculation that animation
 * shares.
 */
#include "objects/object_record.h"

#include <algorithm>
#include <cstring>

#include "objects/object_state.h"

namespace {

// Text in a fixed area of the record, up to its NUL and never past the area.
std::string FixedText(const ObjectRecord& r, uint32_t offset, uint32_t size) {
  const char* p = reinterpret_cast<const char*>(r.bytes.data() + offset);
  const char* end = std::find(p, p + size, '\0');
  return std::string(p, end);
}

void SetFixedText(ObjectRecord& r, uint32_t offset, uint32_t size, const std::string& s) {
  uint8_t* p = r.bytes.data() + offset;
  // Zeroing the area first leaves no bytes of a longer earlier text, and copying at most size - 1
  // bytes keeps a final NUL: a 12-byte area takes 11.
  std::memset(p, 0, size);
  std::memcpy(p, s.data(), std::min<size_t>(s.size(), size - 1));
}

}  // namespace

ScriptLine ObjectRecord::Line(int32_t k) const {
  if (k < 0 || uint32_t(k) >= field::kScriptLines) return {};
  const uint8_t* p = bytes.data() + field::kScriptLine0 + field::kScriptLineSize * uint32_t(k);
  return {LoadI32(p), LoadI32(p + 4), LoadI32(p + 8), LoadI32(p + 12), LoadI32(p + 16)};
}

void ObjectRecord::SetLine(int32_t k, const ScriptLine& line) {
  if (k < 0 || uint32_t(k) >= field::kScriptLines) return;
  uint8_t* p = bytes.data() + field::kScriptLine0 + field::kScriptLineSize * uint32_t(k);
  StoreI32(p, line.op);
  StoreI32(p + 4, line.a1);
  StoreI32(p + 8, line.a2);
  StoreI32(p + 12, line.a3);
  StoreI32(p + 16, line.a4);
}

PathPoint ObjectRecord::Point(int32_t k) const {
  if (k < 0 || uint32_t(k) >= field::kPathPoints) return {};
  const uint8_t* p = bytes.data() + field::kPathPoint0 + field::kPathPointSize * uint32_t(k);
  return {LoadI16(p), LoadI16(p + 2), LoadI16(p + 4), LoadI16(p + 6)};
}

void ObjectRecord::SetPoint(int32_t k, const PathPoint& point) {
  if (k < 0 || uint32_t(k) >= field::kPathPoints) return;
  uint8_t* p = bytes.data() + field::kPathPoint0 + field::kPathPointSize * uint32_t(k);
  StoreI16(p, point.op);
  StoreI16(p + 2, point.arg);
  StoreI16(p + 4, point.dx);
  StoreI16(p + 6, point.dy);
}

float ObjectRecord::ArrayElement(int32_t k) const {
  if (k < 0 || uint32_t(k) >= field::kArrayFloats) return 0.0f;
  return LoadF32(bytes.data() + field::kArray0 + 4 * uint32_t(k));
}

void ObjectRecord::SetArrayElement(int32_t k, float v) {
  if (k < 0 || uint32_t(k) >= field::kArrayFloats) return;
  StoreF32(bytes.data() + field::kArray0 + 4 * uint32_t(k), v);
}

std::string ObjectRecord::IncludeName() const {
  return FixedText(*this, field::kIncludeName, field::kIncludeNameSize);
}

void ObjectRecord::SetIncludeName(const std::string& cp932) {
  SetFixedText(*this, field::kIncludeName, field::kIncludeNameSize, cp932);
}

std::string ObjectRecord::Label() const {
  // One byte short of the area, so a stored label without a NUL still gives at most 11 characters.
  return FixedText(*this, field::kLabel, field::kLabelSize - 1);
}

void ObjectRecord::SetLabel(const std::string& cp932) {
  SetFixedText(*this, field::kLabel, field::kLabelSize, cp932);
}

ObjectCounts ObjectCounts::Read(const uint8_t* b) {
  // The braces fill the members in declaration order, so reordering the struct would change which
  // word each one receives.
  return {LoadI32(b),      LoadI32(b + 4),  LoadI32(b + 8),
          LoadI32(b + 12), LoadI32(b + 16), LoadI32(b + 20)};
}

void ObjectCounts::Write(uint8_t* b) const {
  StoreI32(b, Total);
  StoreI32(b + 4, Direct);
  StoreI32(b + 8, Reserved1);
  StoreI32(b + 12, Reserved2);
  StoreI32(b + 16, CameraFirst);
  StoreI32(b + 20, CameraCount);
}

ScreenSettings ScreenSettings::Read(const uint8_t* b) {
  return {LoadI32(b), LoadI32(b + 4), LoadI32(b + 8), LoadI32(b + 12), b[16], b[17], b[18], b[19]};
}

void ScreenSettings::Write(uint8_t* b) const {
  StoreI32(b, Left);
  StoreI32(b + 4, Top);
  StoreI32(b + 8, Right);
  StoreI32(b + 12, Bottom);
  b[16] = ColorKeyMode;
  b[17] = KeyRed;
  b[18] = KeyGreen;
  b[19] = KeyBlue;
}

// The state, kind and user variables are left alone, so a stopped object stays stopped through its
// restart.
void ResetObject(ObjectData& objects, int32_t index) {
  ObjectRecord* o = objects.At(index);
  if (!o) return;
  using namespace field;
  float x = static_cast<float>(o->Get(cInitX));
  float y = static_cast<float>(o->Get(cInitY));
  float z = static_cast<float>(o->Get(InitZ));
  // Previous and current position start equal, so a test comparing the two sees no movement from
  // where the object last stood.
  o->Set(cXnpos, x);
  o->Set(cXpos, x);
  o->Set(cYnpos, y);
  o->Set(cYpos, y);
  o->Set(cZnpos, z);
  o->Set(cZpos, z);

  o->Set(cXadd, 0.0f);
  o->Set(cYadd, 0.0f);
  o->Set(cZadd, 0.0f);
  o->Set(cXlsadd, 0.0f);
  o->Set(cYlsadd, 0.0f);

  // The route's initial speed, bit for bit: a path stores it where a sprite keeps cInitY.
  if (int32_t route = o->Get(cPthEvt); route != 0) {
    // A route number that names no record leaves the current path speed as it was.
    if (const ObjectRecord* path = objects.At(route))
      o->Set(RecordField<uint32_t>{cPtNSpd.offset}, path->Get(PathInitialSpeed));
  }

  int16_t anim = o->Get(InitAnm);
  o->Set(cNowAnm, anim);
  o->Set(LastAnim, int32_t(anim));
  o->Set(cAnmCnt, o->Get(cAnimSp));

  o->Set(cPtNPoi, int16_t(-1));
  o->Set(cPtWait, int16_t(0));
  o->Set(PtBaseX, int16_t(0));
  o->Set(PtBaseY, int16_t(0));

  o->Set(RasterSign, 1);
  o->Set(RasterPhase, 0.0f);
  o->Set(TileScrollX, 0.0f);
  o->Set(TileScrollY, 0.0f);

  int16_t frame = o->Get(InitFrm);
  o->Set(cNowFrm, frame);
  // One, not zero: the motion routines take zero as the first frame and would restart a stopped
  // object on each call, since they do not count its frames.
  o->Set(cScrCnt, 1);
  o->Set(cNowFlg, 0);

  if (o->Get(SheetAnim) != 0) {
    SetSheetCell(*o, frame);
  } else {
    o->Set(dDrawX1, o->Get(SrcX1));
    o->Set(dDrawY1, o->Get(SrcY1));
    o->Set(dDrawX2, o->Get(SrcX2));
    o->Set(dDrawY2, o->Get(SrcY2));
  }
}

void SetSheetCell(ObjectRecord& o, int64_t f) {
  int64_t columns = o.Get(field::SheetColumns);
  if (columns == 0) return;
  int64_t w = o.Get(field::CellWidth), h = o.Get(field::CellHeight);
  // With 8 columns of 32 x 48 cells and `cAnimY` 0, frame 10 is column 2, row 1: the rectangle
  // (64, 48)-(96, 96).
  int64_t x1 = (f % columns) * w;
  int64_t y1 = int64_t(o.Get(field::cAnimY)) + (f / columns) * h;
  o.Set(field::dDrawX1, static_cast<int32_t>(uint32_t(x1)));
  o.Set(field::dDrawY1, static_cast<int32_t>(uint32_t(y1)));
  o.Set(field::dDrawX2, static_cast<int32_t>(uint32_t(x1 + w)));
  o.Set(field::dDrawY2, static_cast<int32_t>(uint32_t(y1 + h)));
}

// State, kind and user variables keep what they held. The closing loop clears nine words, 0x0A4 to
// 0x0C4, among them the float `dZoom`, for which zero bits mean 0.0f.
void ClearNextObject(ObjectData& objects) {
  if (objects.ObjectTable.empty()) return;
  ObjectRecord& s = objects.ObjectTable.back();
  using namespace field;
  for (I32 f :
       {SortNext,   dLayer,     RasterSign,  cDataCp, LastAnim, dSXsiz,   dSYsiz,       SrcX1,
        SrcX2,      SheetAnim,  cAnimSp,     dAngle,  dDwType,  dFallSp,  SheetColumns, CellWidth,
        CellHeight, MotionType, Reserved0E8, cAnmCnt, CentOffX, CentOffY, dDrawX1,      dDrawX2})
    s.Set(f, 0);
  for (F32 f :
       {RasterPhase, TileScrollX, TileScrollY, cZpos, cZnpos, cZadd, TimeScale, dXdwpos, dYdwpos})
    s.Set(f, 0.0f);
  // The casts are required: `Set` deduces its type from both arguments, and a plain 0 would not
  // match a 16-bit field.
  s.Set(cNowAnm, int16_t(0));
  s.Set(cNowFrm, int16_t(0));
  // The words from dWaveWt to dBMPID.
  for (uint32_t off = dWaveWt.offset; off <= dBMPID.offset; off += 4) s.SetWordAt(off, 0);
}
