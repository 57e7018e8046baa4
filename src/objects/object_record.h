#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "common/bytes.h"

// One game object: 1032 bytes, 258 little-endian 32-bit words. The record is at once the
// in-memory object and the stored form (event data, include events, saves), so it stays raw
// bytes and every field is read and written at its fixed offset. Object kinds overlay
// different fields on the same bytes; offset 0 (state) and 0x404 (kind) mean the same for
// all of them. No native pointer is ever kept in a record: words that addressed memory in
// stored files keep what the file held, and the memory lives in side tables.

// A typed field at a fixed byte offset of the record.
template <typename T>
struct RecordField {
  static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                    std::is_same_v<T, int16_t> || std::is_same_v<T, uint32_t> ||
                    std::is_same_v<T, uint8_t>,
                "record fields are i32, u32, f32, i16 or u8");
  uint32_t offset;
};

// The fields of a sprite, camera or map layer and the common fields of every kind, by the
// names of their script variables where they have one.
namespace field {
using I32 = RecordField<int32_t>;
using F32 = RecordField<float>;
using I16 = RecordField<int16_t>;

inline constexpr I32 cNowSt{0x000};  // ObjectState
inline constexpr I32 cInitX{0x004};
inline constexpr I32 cInitY{0x008};
inline constexpr I32 InitZ{0x00C};
inline constexpr I32 cHitRan{0x010};
inline constexpr I32 cParent{0x014};  // parent as an offset from the own index
inline constexpr I32 cMAngle{0x018};
inline constexpr F32 cMSpeed{0x01C};
inline constexpr I32 SortNext{0x020};  // next object of a sorting camera's chain, 0 ends it
inline constexpr I32 dLayer{0x024};    // -1 drawn by the update pass, else the camera layer
inline constexpr I32 cHitDir{0x028};
inline constexpr I32 cActEvt{0x02C};
inline constexpr I32 RasterSign{0x030};
inline constexpr F32 RasterPhase{0x034};
inline constexpr F32 TileScrollX{0x038};
inline constexpr F32 TileScrollY{0x03C};
inline constexpr I32 cDataCp{0x040};   // carry the user variables over a scene change
inline constexpr I32 LastAnim{0x044};  // animation number at the last animation step
inline constexpr F32 cXpos{0x048};
inline constexpr F32 cYpos{0x04C};
inline constexpr F32 cZpos{0x050};
inline constexpr F32 cXnpos{0x054};
inline constexpr F32 cYnpos{0x058};
inline constexpr F32 cZnpos{0x05C};
inline constexpr I32 dSXsiz{0x060};
inline constexpr I32 dSYsiz{0x064};
// The default source rectangle in the image; y1 is the sheet's row base.
inline constexpr I32 SrcX1{0x068};
inline constexpr I32 SrcY1{0x06C};
inline constexpr I32 cAnimY{0x06C};
inline constexpr I32 SrcX2{0x070};
inline constexpr I32 SrcY2{0x074};
inline constexpr I32 SheetAnim{0x078};  // non-zero: the object holding the animation bounds
inline constexpr I16 cNowAnm{0x07C};
inline constexpr I16 InitAnm{0x07E};
inline constexpr I16 cNowFrm{0x080};
inline constexpr I16 InitFrm{0x082};
inline constexpr I32 cAnimSp{0x084};
inline constexpr I32 dAngle{0x088};
inline constexpr I32 dDwType{0x08C};
inline constexpr I32 dFallSp{0x090};
inline constexpr I32 cPthEvt{0x094};  // route (kind-3 object) followed, 0 none
inline constexpr F32 cPtNSpd{0x098};
inline constexpr I16 cPtNPoi{0x09C};
inline constexpr I16 cPtWait{0x09E};
inline constexpr I16 PtBaseX{0x0A0};
inline constexpr I16 PtBaseY{0x0A2};
inline constexpr I32 dWaveWt{0x0A4};
inline constexpr I32 dTilXSp{0x0A4};
inline constexpr I32 dWaveSz{0x0A8};
inline constexpr I32 dTilYSp{0x0A8};
inline constexpr I32 dWaveSp{0x0AC};
inline constexpr I32 dDwSize{0x0AC};
inline constexpr I32 cTexRev{0x0AC};
inline constexpr I32 dWaveMd{0x0B0};
inline constexpr I32 dLineIv{0x0B0};
inline constexpr I32 dGapSz{0x0B4};
inline constexpr I32 dBlend{0x0B8};
inline constexpr F32 dZoom{0x0BC};
inline constexpr I32 dDrawFn{0x0C0};  // DrawType (sprites) or TileDrawType (map layers)
inline constexpr I32 dBMPID{0x0C4};   // scene image number; negative: a GDI text window
inline constexpr I32 SheetColumns{0x0C8};
inline constexpr I32 CellWidth{0x0CC};
inline constexpr I32 CellHeight{0x0D0};
inline constexpr I32 MotionType{0x0D4};
inline constexpr F32 cXadd{0x0D8};
inline constexpr F32 cYadd{0x0DC};
inline constexpr F32 cZadd{0x0E0};
inline constexpr F32 TimeScale{0x0E4};  // emitters
inline constexpr I32 Reserved0E8{0x0E8};
inline constexpr uint32_t kF0 = 0x0EC;    // f0-f11
inline constexpr I32 EventObject{0x11C};  // the event object whose script this one runs
inline constexpr I32 LineCounter{0x120};
inline constexpr I32 cRetVal{0x124};
inline constexpr I32 ParentFrame{0x128};
inline constexpr I32 cAnmCnt{0x12C};
inline constexpr I32 cHitEvt{0x130};
inline constexpr I32 cHitX1{0x134};
inline constexpr I32 cHitY1{0x138};
inline constexpr I32 cHitX2{0x13C};
inline constexpr I32 cHitY2{0x140};
inline constexpr I32 cScrCnt{0x144};
inline constexpr I32 cNowFlg{0x148};
inline constexpr uint32_t kB0 = 0x14C;  // b0-b63 (map layers: b0 is the map number)
inline constexpr uint32_t kI0 = 0x24C;  // i0-i63
inline constexpr uint32_t kL0 = 0x34C;  // l0-l31
inline constexpr I32 Reserved3CC{0x3CC};
inline constexpr uint32_t kLabel = 0x3D0;  // char[12]: label or format text
inline constexpr uint32_t kLabelSize = 12;
inline constexpr I32 CentOffX{0x3DC};
inline constexpr I32 CentOffY{0x3E0};
inline constexpr I32 dDrawX1{0x3E4};
inline constexpr I32 dDrawY1{0x3E8};
inline constexpr I32 dDrawX2{0x3EC};
inline constexpr I32 dDrawY2{0x3F0};
inline constexpr F32 cXlsadd{0x3F4};
inline constexpr F32 cYlsadd{0x3F8};
inline constexpr F32 dXdwpos{0x3FC};
inline constexpr F32 dYdwpos{0x400};
inline constexpr I32 Kind{0x404};  // ObjectKind

inline constexpr uint32_t kUserFloats = 12;
inline constexpr uint32_t kUserB = 64;
inline constexpr uint32_t kUserI = 64;
inline constexpr uint32_t kUserL = 32;

// User variables by number. A number outside its group gives a field past the record,
// which reads 0 and ignores stores.
constexpr F32 f(uint32_t k) { return {k < kUserFloats ? kF0 + 4 * k : 0xFFFFu}; }
constexpr I32 b(uint32_t k) { return {k < kUserB ? kB0 + 4 * k : 0xFFFFu}; }
constexpr I32 i(uint32_t k) { return {k < kUserI ? kI0 + 4 * k : 0xFFFFu}; }
constexpr I32 l(uint32_t k) { return {k < kUserL ? kL0 + 4 * k : 0xFFFFu}; }

// Kind 10, event script: 50 lines of five words at 0x004 + 20 k.
inline constexpr uint32_t kScriptLines = 50;
inline constexpr uint32_t kScriptLine0 = 0x004;
inline constexpr uint32_t kScriptLineSize = 20;

// Kind 3, path.
inline constexpr RecordField<uint32_t> PathInitialSpeed{0x008};  // f32 bits, copied raw
inline constexpr F32 PathAccel{0x014};
inline constexpr F32 PathDecel{0x018};
inline constexpr uint32_t kPathPoints = 120;
inline constexpr uint32_t kPathPoint0 = 0x044;
inline constexpr uint32_t kPathPointSize = 8;

// Kind 4, float array: 256 floats at 0x004.
inline constexpr uint32_t kArrayFloats = 256;
inline constexpr uint32_t kArray0 = 0x004;

// Kind 5, include reference.
inline constexpr I32 IncludeFirst{0x004};
inline constexpr I32 IncludeCount{0x008};
inline constexpr uint32_t kIncludeName = 0x384;
inline constexpr uint32_t kIncludeNameSize = 0x404 - 0x384;

// The animation-definition object named by SheetAnim: animation boundaries at 0x010 + 4 a.
inline constexpr uint32_t kAnimBound0 = 0x010;

// Kinds 15 and 16, particle emitter: the spawn origin in particle space.
inline constexpr I32 emOriginX{0x01C};
inline constexpr I32 emOriginY{0x020};
// The emitter's own clip rectangle as set (left, top, right, bottom) ...
inline constexpr I32 emClipLeft{0x144};
inline constexpr I32 emClipTop{0x148};
inline constexpr I32 emClipRight{0x14C};
inline constexpr I32 emClipBottom{0x150};
// 1 once the emitter has worked out its colour and size steps; 0 makes it do so again.
inline constexpr I32 emReady{0x154};
// ... and the working clip rectangle it draws with, copied from the one above whenever it
// works out its derived values, and changed meanwhile by the set-draw-rectangle command.
inline constexpr I32 emClipRectLeft{0x158};
inline constexpr I32 emClipRectTop{0x15C};
inline constexpr I32 emClipRectRight{0x160};
inline constexpr I32 emClipRectBottom{0x164};
}  // namespace field

// ObjectState values.
enum ObjectState : int32_t {
  kStateKilled = 100,
  kStateKeptArray = 201,  // float array kept across a scene change
  kStateStopped = 300,    // its kind routine runs, it neither moves, animates nor draws
  kStateActive = 400,
};

// ObjectKind values; other values have no behaviour.
enum ObjectKind : int32_t {
  kKindSprite = 1,
  kKindPath = 3,
  kKindFloatArray = 4,
  kKindInclude = 5,
  kKindEvent = 10,
  kKindCamera = 11,
  kKindMapLayer = 12,
  kKindCameraByDepth = 13,
  kKindCameraByBottom = 14,
  kKindEmitter = 15,
  kKindPausedEmitter = 16,
};

// A particle emitter, running or paused.
inline bool IsEmitterKind(int32_t kind) {
  return kind == kKindEmitter || kind == kKindPausedEmitter;
}

// One line of an event script: opcode and four arguments.
struct ScriptLine {
  int32_t op = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0;
  bool operator==(const ScriptLine&) const = default;
};

// One point of a path: an operation, its argument and the step.
struct PathPoint {
  int16_t op = 0, arg = 0, dx = 0, dy = 0;
  bool operator==(const PathPoint&) const = default;
};

struct ObjectRecord {
  static constexpr size_t kSize = 1032;
  std::array<uint8_t, kSize> bytes{};

  // Typed field access. A field that does not lie wholly inside the record reads 0 and
  // ignores stores, so an index computed from game data can never reach past the record.
  template <typename T>
  T Get(RecordField<T> f) const {
    if (size_t(f.offset) + sizeof(T) > kSize) return T{};
    const uint8_t* p = bytes.data() + f.offset;
    if constexpr (std::is_same_v<T, int32_t>)
      return LoadI32(p);
    else if constexpr (std::is_same_v<T, uint32_t>)
      return LoadU32(p);
    else if constexpr (std::is_same_v<T, float>)
      return LoadF32(p);
    else if constexpr (std::is_same_v<T, int16_t>)
      return LoadI16(p);
    else
      return *p;
  }
  template <typename T>
  void Set(RecordField<T> f, T v) {
    if (size_t(f.offset) + sizeof(T) > kSize) return;
    uint8_t* p = bytes.data() + f.offset;
    if constexpr (std::is_same_v<T, int32_t>)
      StoreI32(p, v);
    else if constexpr (std::is_same_v<T, uint32_t>)
      StoreU32(p, v);
    else if constexpr (std::is_same_v<T, float>)
      StoreF32(p, v);
    else if constexpr (std::is_same_v<T, int16_t>)
      StoreI16(p, v);
    else
      *p = v;
  }

  // Raw words by byte offset, for the variable tables and saves.
  int32_t WordAt(uint32_t offset) const { return Get(RecordField<int32_t>{offset}); }
  void SetWordAt(uint32_t offset, int32_t v) { Set(RecordField<int32_t>{offset}, v); }

  int32_t State() const { return Get(field::cNowSt); }
  void SetState(int32_t s) { Set(field::cNowSt, s); }
  int32_t Kind() const { return Get(field::Kind); }
  void SetKind(int32_t k) { Set(field::Kind, k); }

  // Event scripts (kind 10); a line number outside 0-49 reads as an empty line.
  ScriptLine Line(int32_t k) const;
  void SetLine(int32_t k, const ScriptLine& line);
  // Paths (kind 3); a point number outside 0-119 reads as an empty point.
  PathPoint Point(int32_t k) const;
  void SetPoint(int32_t k, const PathPoint& point);
  // Float arrays (kind 4); an element outside 0-255 reads 0.
  float ArrayElement(int32_t k) const;
  void SetArrayElement(int32_t k, float v);
  // Include references (kind 5): the file name, always ended within its 128 bytes.
  std::string IncludeName() const;
  void SetIncludeName(const std::string& cp932);
  // The label or format text of the text draw types: at most 11 characters.
  std::string Label() const;
  void SetLabel(const std::string& cp932);
};
static_assert(sizeof(ObjectRecord) == ObjectRecord::kSize);
static_assert(ObjectRecord::kSize == 258 * 4);

// The layout checks: the offsets stored files rely on.
namespace field {
static_assert(cNowSt.offset == 0x000 && Kind.offset == ObjectRecord::kSize - 4);
static_assert(cInitX.offset == 0x004 && cInitY.offset == 0x008 && InitZ.offset == 0x00C);
static_assert(cHitRan.offset == 0x010 && cParent.offset == 0x014 && cMAngle.offset == 0x018);
static_assert(cMSpeed.offset == 0x01C && SortNext.offset == 0x020 && dLayer.offset == 0x024);
static_assert(cHitDir.offset == 0x028 && cActEvt.offset == 0x02C);
static_assert(RasterSign.offset == 0x030 && RasterPhase.offset == 0x034 &&
              TileScrollX.offset == 0x038 && TileScrollY.offset == 0x03C);
static_assert(cDataCp.offset == 0x040 && LastAnim.offset == 0x044);
static_assert(cXpos.offset == 0x048 && cYpos.offset == 0x04C && cZpos.offset == 0x050);
static_assert(cXnpos.offset == 0x054 && cYnpos.offset == 0x058 && cZnpos.offset == 0x05C);
static_assert(dSXsiz.offset == 0x060 && dSYsiz.offset == 0x064);
static_assert(SrcX1.offset == 0x068 && SrcY1.offset == 0x06C && SrcX2.offset == 0x070 &&
              SrcY2.offset == 0x074 && cAnimY.offset == SrcY1.offset);
static_assert(SheetAnim.offset == 0x078);
static_assert(cNowAnm.offset == 0x07C && InitAnm.offset == 0x07E && cNowFrm.offset == 0x080 &&
              InitFrm.offset == 0x082);
static_assert(cAnimSp.offset == 0x084 && dAngle.offset == 0x088 && dDwType.offset == 0x08C &&
              dFallSp.offset == 0x090);
static_assert(cPthEvt.offset == 0x094 && cPtNSpd.offset == 0x098 && cPtNPoi.offset == 0x09C &&
              cPtWait.offset == 0x09E && PtBaseX.offset == 0x0A0 && PtBaseY.offset == 0x0A2);
static_assert(dWaveWt.offset == 0x0A4 && dTilXSp.offset == dWaveWt.offset);
static_assert(dWaveSz.offset == 0x0A8 && dTilYSp.offset == dWaveSz.offset);
static_assert(dWaveSp.offset == 0x0AC && dDwSize.offset == 0x0AC && cTexRev.offset == 0x0AC);
static_assert(dWaveMd.offset == 0x0B0 && dLineIv.offset == 0x0B0);
static_assert(dGapSz.offset == 0x0B4 && dBlend.offset == 0x0B8 && dZoom.offset == 0x0BC);
static_assert(dDrawFn.offset == 0x0C0 && dBMPID.offset == 0x0C4);
static_assert(SheetColumns.offset == 0x0C8 && CellWidth.offset == 0x0CC &&
              CellHeight.offset == 0x0D0 && MotionType.offset == 0x0D4);
static_assert(cXadd.offset == 0x0D8 && cYadd.offset == 0x0DC && cZadd.offset == 0x0E0);
static_assert(TimeScale.offset == 0x0E4 && Reserved0E8.offset == 0x0E8);
static_assert(kF0 == 0x0EC && kF0 + 4 * kUserFloats == EventObject.offset);
static_assert(EventObject.offset == 0x11C && LineCounter.offset == 0x120 &&
              cRetVal.offset == 0x124 && ParentFrame.offset == 0x128);
static_assert(cAnmCnt.offset == 0x12C && cHitEvt.offset == 0x130);
static_assert(cHitX1.offset == 0x134 && cHitY1.offset == 0x138 && cHitX2.offset == 0x13C &&
              cHitY2.offset == 0x140);
static_assert(cScrCnt.offset == 0x144 && cNowFlg.offset == 0x148);
static_assert(kB0 == 0x14C && kB0 + 4 * kUserB == kI0);
static_assert(kI0 == 0x24C && kI0 + 4 * kUserI == kL0);
static_assert(kL0 == 0x34C && kL0 + 4 * kUserL == Reserved3CC.offset);
static_assert(Reserved3CC.offset == 0x3CC && kLabel == 0x3D0 &&
              kLabel + kLabelSize == CentOffX.offset);
static_assert(CentOffX.offset == 0x3DC && CentOffY.offset == 0x3E0);
static_assert(dDrawX1.offset == 0x3E4 && dDrawY1.offset == 0x3E8 && dDrawX2.offset == 0x3EC &&
              dDrawY2.offset == 0x3F0);
static_assert(cXlsadd.offset == 0x3F4 && cYlsadd.offset == 0x3F8 && dXdwpos.offset == 0x3FC &&
              dYdwpos.offset == 0x400);
static_assert(kScriptLine0 + kScriptLines * kScriptLineSize == 0x3EC);
static_assert(kPathPoint0 + kPathPoints * kPathPointSize == Kind.offset);
static_assert(kArray0 + 4 * kArrayFloats == Kind.offset);
static_assert(IncludeFirst.offset == 0x004 && IncludeCount.offset == 0x008);
static_assert(kIncludeName == 0x384 && kIncludeName + kIncludeNameSize == Kind.offset &&
              kIncludeNameSize == 128);
static_assert(emOriginX.offset == 0x01C && emOriginY.offset == 0x020 && emReady.offset == 0x154);
static_assert(emClipLeft.offset == 0x144 && emClipTop.offset == 0x148 &&
              emClipRight.offset == 0x14C && emClipBottom.offset == 0x150);
static_assert(emClipRectLeft.offset == 0x158 && emClipRectTop.offset == 0x15C &&
              emClipRectRight.offset == 0x160 && emClipRectBottom.offset == 0x164);
static_assert(PathInitialSpeed.offset == 0x008 && PathAccel.offset == 0x014 &&
              PathDecel.offset == 0x018);
}  // namespace field

// The 24-byte header of the event data: the object counts, also stored in saves.
struct ObjectCounts {
  static constexpr size_t kSize = 24;
  int32_t Total = 0;        // N: the table holds N + 1 records, the last one scratch
  int32_t Direct = 0;       // D: the second update pass runs objects 0 to D - 1
  int32_t Reserved1 = 0;    // kept, never read
  int32_t Reserved2 = 0;    // kept, never read
  int32_t CameraFirst = 0;  // F: the first update pass runs objects F to F + C - 1
  int32_t CameraCount = 0;  // C

  static ObjectCounts Read(const uint8_t* b);
  void Write(uint8_t* b) const;
  bool operator==(const ObjectCounts&) const = default;
};

// The 20-byte trailer of the event data: the screen and clip rectangle and the colour-key
// mode, also stored in saves.
struct ScreenSettings {
  static constexpr size_t kSize = 20;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  uint8_t ColorKeyMode = 0;  // 0 colour 0, 1 each image's top-left pixel, 2 the colour below
  uint8_t KeyRed = 0, KeyGreen = 0, KeyBlue = 0;

  static ScreenSettings Read(const uint8_t* b);
  void Write(uint8_t* b) const;
  bool operator==(const ScreenSettings&) const = default;
};

struct ObjectData;

// Restarts object `index` from its initial fields (also event command 17). An index
// outside the table does nothing.
void ResetObject(ObjectData& objects, int32_t index);

// Points the source rectangle `dDrawX1`-`dDrawY2` at frame f's cell of the sheet: column
// f mod columns, row f / columns (integer division, so negative columns count from the other
// side), each cell size wide and high below `cAnimY`; the corners wrap as 32-bit words. A
// sheet without columns has no cells: the rectangle stays as it is. The restart and every
// animation step take the cell through here.
void SetSheetCell(ObjectRecord& o, int64_t f);
// Prepares the scratch record (the last of the table) after the event data is read.
void ClearNextObject(ObjectData& objects);
