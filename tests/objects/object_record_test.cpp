/*
 * Checks the object record as a block of bytes with typed fields at fixed offsets, and the
 * routines that restart an object or clear the scratch record. The same bytes serve several kinds
 * of object, as script lines, route points, array elements or names, so the tests look at raw
 * bytes and at the borders between areas as well as at values. Many of them first fill a record
 * with a pattern, so that a stray write shows. The object table has one record more than its
 * count, and that last one is the scratch record.
 */
#include "objects/object_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "objects/object_state.h"

namespace {

// A table of `n` records plus the scratch record, every byte zero.
ObjectData Table(int n) {
  // Total leaves out the scratch record, whose index is therefore n.
  ObjectData d;
  d.ObjectTable.resize(size_t(n) + 1);
  d.Counts.Total = n;
  return d;
}

// Compares floats by their bits, which also works for a NaN, a value that is not equal to itself.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

}  // namespace

TEST(ObjectRecord, FieldsAreLittleEndianAtTheirOffsets) {
  // A new record is all zero, which the checks on untouched fields below rely on.
  ObjectRecord r;
  r.Set(field::cXpos, 1.0f);  // 0x3F800000
  r.Set(field::dBMPID, 0x01020304);
  r.Set(field::cPtNPoi, int16_t(-2));
  r.Set(field::Kind, int32_t(kKindMapLayer));
  EXPECT_EQ(r.bytes[0x048], 0x00);
  EXPECT_EQ(r.bytes[0x04A], 0x80);
  EXPECT_EQ(r.bytes[0x04B], 0x3F);
  EXPECT_EQ(r.bytes[0x0C4], 0x04);
  EXPECT_EQ(r.bytes[0x0C7], 0x01);
  // -2 as a 16-bit value is 0xFFFE, so the low byte 0xFE comes first. The next half-word must stay
  // 0, or the store was too wide.
  EXPECT_EQ(r.bytes[0x09C], 0xFE);
  EXPECT_EQ(r.bytes[0x09D], 0xFF);
  EXPECT_EQ(r.bytes[0x09E], 0x00);  // cPtWait, the next half-word, untouched
  EXPECT_EQ(r.bytes[0x404], 12);
  EXPECT_EQ(r.Kind(), kKindMapLayer);
  EXPECT_EQ(r.Get(field::b(0)), 0);
  // Writes the low byte directly: Get reads the bytes themselves, with no separate copy of the
  // value.
  r.bytes[0x14C] = 7;
  EXPECT_EQ(r.Get(field::b(0)), 7);
}

TEST(ObjectRecord, UserVariableGroupsMeetWithoutGaps) {
  // A group of 64 words takes 0x100 bytes, so b(63) is at 0x14C + 0xFC = 0x248 and i(0) follows at
  // 0x24C. Scripts address these by number, so a gap or an overlap would mix up variables.
  struct Case {
    RecordField<int32_t> f;
    uint32_t offset;
  } cases[] = {{field::b(0), 0x14C},  {field::b(63), 0x248}, {field::i(0), 0x24C},
               {field::i(63), 0x348}, {field::l(0), 0x34C},  {field::l(31), 0x3C8}};
  for (const Case& c : cases) EXPECT_EQ(c.f.offset, c.offset);
  EXPECT_EQ(field::f(0).offset, 0x0ECu);
  EXPECT_EQ(field::f(11).offset, 0x118u);
}

TEST(ObjectRecord, NumbersOutsideTheirGroupReadZeroAndStoreNothing) {
  ObjectRecord r;
  // A pattern other than zero makes both a stray store and a read that should give 0 visible.
  // Since the groups touch, b(64) without a check would land on i(0).
  r.bytes.fill(0x5A);
  ObjectRecord before = r;
  r.Set(field::b(64), 1);
  r.Set(field::i(-1), 1);  // wraps to a huge number
  r.Set(field::l(32), 1);
  r.Set(field::f(12), 1.0f);
  r.SetLine(50, {1, 2, 3, 4, 5});
  r.SetLine(-1, {1, 2, 3, 4, 5});
  r.SetPoint(120, {1, 2, 3, 4});
  r.SetArrayElement(256, 1.0f);
  // The record is 1032 bytes long and a word needs four, so 1028 is the last usable offset. 1029
  // and 1030 begin inside the record but end past it.
  r.SetWordAt(1030, 1);  // would straddle the end
  EXPECT_EQ(r.bytes, before.bytes);
  EXPECT_EQ(r.Get(field::b(64)), 0);
  EXPECT_EQ(r.WordAt(1029), 0);
  EXPECT_EQ(r.Line(50), ScriptLine{});
  EXPECT_EQ(r.ArrayElement(-1), 0.0f);
}

TEST(ObjectRecord, KindOverlaysShareTheBytes) {
  ObjectRecord r;
  r.SetLine(0, {17, 1, 2, 3, 4});
  r.SetLine(49, {-1, -2, -3, -4, -5});
  EXPECT_EQ(r.WordAt(0x004), 17);
  EXPECT_EQ(r.WordAt(0x3E8), -5);  // the last word of line 49
  EXPECT_EQ(r.Line(49), (ScriptLine{-1, -2, -3, -4, -5}));

  ObjectRecord path;
  // A point is four half-words. The last one of point 119 is at 0x044 + 952 + 6 = 0x402, directly
  // below the kind at 0x404, so one more point would overwrite the kind.
  path.SetPoint(119, {1, -2, 3, -4});
  EXPECT_EQ(path.Get(RecordField<int16_t>{0x044 + 8 * 119 + 6}), -4);
  EXPECT_EQ(path.Point(119), (PathPoint{1, -2, 3, -4}));

  ObjectRecord array;
  array.SetArrayElement(255, 2.5f);
  EXPECT_EQ(array.Get(field::dYdwpos), 2.5f);  // element 255 is the word before the kind
  // The kind is still 0, so the last element did not spill into it.
  EXPECT_EQ(array.Kind(), 0);
}

TEST(ObjectRecord, NamesWithoutTheirZeroStayInsideTheirArea) {
  ObjectRecord r;
  // The name fills its area with no ending zero, and the kind behind it holds letters too. A plain
  // string read would run on into them.
  std::memset(r.bytes.data() + field::kIncludeName, 'A', field::kIncludeNameSize);
  r.SetKind(0x42424242);  // 'BBBB' right after the name
  EXPECT_EQ(r.IncludeName(), std::string(128, 'A'));

  std::memset(r.bytes.data() + field::kLabel, 'C', field::kLabelSize);
  EXPECT_EQ(r.Label(), std::string(11, 'C'));
  // Setting a label cuts it to 11 characters and keeps the twelfth byte for the ending zero, while
  // a label found without one is still read as 11 characters.
  r.SetLabel("a label longer than eleven");
  EXPECT_EQ(r.Label(), "a label lon");
  EXPECT_EQ(r.bytes[field::kLabel + 11], 0);
  r.SetIncludeName("inc\\one.evt");
  EXPECT_EQ(r.IncludeName(), "inc\\one.evt");
  // Neither name store reached the kind.
  EXPECT_EQ(r.Kind(), 0x42424242);
}

TEST(ObjectRecord, CountsAndScreenSettingsRoundTrip) {
  ObjectCounts c{5, 4, -7, 99, 1, 3};
  uint8_t b[ObjectCounts::kSize];
  c.Write(b);
  // The fifth of six 32-bit counts, at 4 * 4 = 16. Checking one place in the buffer catches a
  // changed field order, which a round trip alone would not.
  EXPECT_EQ(LoadI32(b + 16), 1);
  EXPECT_EQ(ObjectCounts::Read(b), c);

  ScreenSettings s{-1, 2, 640, 480, 2, 0xFF, 0x80, 0x01};
  uint8_t t[ScreenSettings::kSize];
  s.Write(t);
  // Four 32-bit values take the first 16 bytes; the last four settings are single bytes, at 16 to
  // 19.
  EXPECT_EQ(t[16], 2);
  EXPECT_EQ(t[19], 0x01);
  EXPECT_EQ(ScreenSettings::Read(t), s);
}

TEST(ResetObject, RestartsFromTheInitialFields) {
  ObjectData d = Table(3);
  ObjectRecord& o = d.ObjectTable[1];
  o.Set(field::cInitX, 10);
  o.Set(field::cInitY, -20);
  o.Set(field::InitZ, 3);
  // From here on, fields that the restart rewrites get values it must not leave in place, so an
  // omitted assignment shows up in the checks.
  o.Set(field::cXpos, 99.0f);
  o.Set(field::cXadd, 1.5f);
  o.Set(field::cYadd, -1.5f);
  o.Set(field::cZadd, 2.0f);
  o.Set(field::cXlsadd, 4.0f);
  o.Set(field::InitAnm, int16_t(6));
  o.Set(field::cNowAnm, int16_t(2));
  o.Set(field::cAnimSp, 8);
  o.Set(field::cPtNPoi, int16_t(12));
  o.Set(field::cPtWait, int16_t(4));
  o.Set(field::PtBaseX, int16_t(5));
  o.Set(field::RasterSign, -1);
  o.Set(field::RasterPhase, 0.5f);
  o.Set(field::InitFrm, int16_t(3));
  o.Set(field::cScrCnt, 0);
  o.Set(field::cNowFlg, 2);
  o.Set(field::SrcX1, 1);
  o.Set(field::SrcY1, 2);
  o.Set(field::SrcX2, 3);
  o.Set(field::SrcY2, 4);
  ResetObject(d, 1);
  EXPECT_EQ(o.Get(field::cXpos), 10.0f);
  EXPECT_EQ(o.Get(field::cXnpos), 10.0f);
  EXPECT_EQ(o.Get(field::cYpos), -20.0f);
  EXPECT_EQ(o.Get(field::cYnpos), -20.0f);
  EXPECT_EQ(o.Get(field::cZpos), 3.0f);
  EXPECT_EQ(o.Get(field::cZnpos), 3.0f);
  for (auto f : {field::cXadd, field::cYadd, field::cZadd, field::cXlsadd, field::cYlsadd,
                 field::RasterPhase})
    EXPECT_EQ(o.Get(f), 0.0f) << "at " << f.offset;
  EXPECT_EQ(o.Get(field::cNowAnm), 6);
  EXPECT_EQ(o.Get(field::LastAnim), 6);
  EXPECT_EQ(o.Get(field::cAnmCnt), 8);
  // -1 means that no route point has been reached yet, since 0 is already the first point.
  EXPECT_EQ(o.Get(field::cPtNPoi), -1);
  EXPECT_EQ(o.Get(field::cPtWait), 0);
  EXPECT_EQ(o.Get(field::PtBaseX), 0);
  EXPECT_EQ(o.Get(field::RasterSign), 1);
  EXPECT_EQ(o.Get(field::cNowFrm), 3);
  // 1 marks the object as started, so the motion routines will not restart it again on the next
  // frame.
  EXPECT_EQ(o.Get(field::cScrCnt), 1);
  EXPECT_EQ(o.Get(field::cNowFlg), 0);
  // Without sheet animation the default rectangle wins, whatever the frame.
  EXPECT_EQ(o.Get(field::dDrawX1), 1);
  EXPECT_EQ(o.Get(field::dDrawY1), 2);
  EXPECT_EQ(o.Get(field::dDrawX2), 3);
  EXPECT_EQ(o.Get(field::dDrawY2), 4);
}

TEST(ResetObject, SheetCellOfTheInitialFrame) {
  // The cell is frame mod columns across and frame / columns down, with cAnimY added to y. Frame 5
  // of 4 columns is column 1, row 1: x from 32 to 64, y from 64 + 16 = 80 to 96.
  struct Case {
    int16_t frame;
    int32_t columns, w, h, animY;
    int32_t x1, y1, x2, y2;
  } cases[] = {
      {5, 4, 32, 16, 64, 32, 80, 64, 96},
      {0, 4, 32, 16, 64, 0, 64, 32, 80},
      {7, 4, 10, 10, 0, 30, 10, 40, 20},
      // The same cell rule as the animation step: negative columns divide as integers do
      // (3 mod -2 = 1, 3 / -2 = -1), a sheet without columns keeps the rectangle it had.
      {3, -2, 8, 8, 0, 8, -8, 16, 0},
      {3, 0, 8, 8, 0, 11, 12, 13, 14},
  };
  for (const Case& c : cases) {
    ObjectData d = Table(1);
    ObjectRecord& o = d.ObjectTable[0];
    o.Set(field::SheetAnim, 1);
    o.Set(field::InitFrm, c.frame);
    o.Set(field::SheetColumns, c.columns);
    o.Set(field::CellWidth, c.w);
    o.Set(field::CellHeight, c.h);
    o.Set(field::cAnimY, c.animY);
    // Recognisable values for the rectangle. With 0 columns there is no cell to compute, and these
    // four have to survive.
    o.Set(field::dDrawX1, 11);
    o.Set(field::dDrawY1, 12);
    o.Set(field::dDrawX2, 13);
    o.Set(field::dDrawY2, 14);
    ResetObject(d, 0);
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " columns " << c.columns);
    EXPECT_EQ(o.Get(field::dDrawX1), c.x1);
    EXPECT_EQ(o.Get(field::dDrawY1), c.y1);
    EXPECT_EQ(o.Get(field::dDrawX2), c.x2);
    EXPECT_EQ(o.Get(field::dDrawY2), c.y2);
  }
}

TEST(ResetObject, RouteSpeedIsTheRoutesWordBitForBit) {
  ObjectData d = Table(4);
  ObjectRecord& path = d.ObjectTable[3];
  path.SetKind(kKindPath);
  const uint32_t quietNan = 0x7FC01234;  // a pattern a float conversion would not keep
  path.Set(field::PathInitialSpeed, quietNan);
  ObjectRecord& o = d.ObjectTable[0];
  o.Set(field::cPthEvt, 3);
  ResetObject(d, 0);
  EXPECT_EQ(Bits(o.Get(field::cPtNSpd)), quietNan);
  // The speed is copied at the restart, so a later change of the route does not reach an object
  // already under way.
  path.Set(field::PathInitialSpeed, Bits(2.0f));  // a later change of the route
  EXPECT_EQ(Bits(o.Get(field::cPtNSpd)), quietNan);
}

TEST(ResetObject, NumbersOutsideTheTableChangeNothing) {
  ObjectData d = Table(2);
  // A route number past the table leaves the speed the object had instead of reading a record that
  // does not exist.
  d.ObjectTable[0].Set(field::cPthEvt, 50);  // no such route
  d.ObjectTable[0].Set(field::cPtNSpd, 7.0f);
  ResetObject(d, 0);
  EXPECT_EQ(d.ObjectTable[0].Get(field::cPtNSpd), 7.0f);

  ObjectData before = Table(2);
  for (auto& r : before.ObjectTable) r.bytes.fill(0x33);
  ObjectData after = before;
  ResetObject(after, -1);
  // The table has records 0 to 2, the last being the scratch record, so 3 is the first number past
  // the end.
  ResetObject(after, 3);
  for (size_t k = 0; k < before.ObjectTable.size(); ++k)
    EXPECT_EQ(after.ObjectTable[k].bytes, before.ObjectTable[k].bytes);
  ObjectData empty;
  // With no records at all, even number 0 is out of range; the call only has to return.
  ResetObject(empty, 0);
}

TEST(ClearNextObject, ZeroesTheScratchFieldsAndKeepsTheRest) {
  ObjectData d = Table(1);
  // 0xAB in each byte tells cleared fields from kept ones, in the scratch record and in the
  // ordinary one before it.
  for (auto& r : d.ObjectTable) r.bytes.fill(0xAB);
  ClearNextObject(d);
  const ObjectRecord& s = d.ObjectTable[1];
  const uint32_t cleared[] = {0x020, 0x024, 0x030, 0x034, 0x038, 0x03C, 0x040, 0x044, 0x050,
                              0x05C, 0x060, 0x064, 0x068, 0x070, 0x078, 0x084, 0x088, 0x08C,
                              0x090, 0x0A4, 0x0A8, 0x0AC, 0x0B0, 0x0B4, 0x0B8, 0x0BC, 0x0C0,
                              0x0C4, 0x0C8, 0x0CC, 0x0D0, 0x0D4, 0x0E0, 0x0E4, 0x0E8, 0x12C,
                              0x3DC, 0x3E0, 0x3E4, 0x3EC, 0x3FC, 0x400};
  for (uint32_t off : cleared) EXPECT_EQ(s.WordAt(off), 0) << "at " << std::hex << off;
  // These two are half-words and are checked alone, because a word read would take in two
  // neighbouring bytes as well.
  EXPECT_EQ(s.Get(field::cNowAnm), 0);
  EXPECT_EQ(s.Get(field::cNowFrm), 0);
  EXPECT_NE(s.Get(field::InitAnm), 0);  // not in the list
  // Samples of what must survive, among them the first user variable at 0x14C and the kind at
  // 0x404. Clearing the whole record would fail here.
  const uint32_t kept[] = {0x000, 0x048, 0x06C, 0x074, 0x094, 0x14C, 0x3E8, 0x404};
  for (uint32_t off : kept)
    EXPECT_EQ(uint32_t(s.WordAt(off)), 0xABABABABu) << "at " << std::hex << off;
  EXPECT_EQ(uint32_t(d.ObjectTable[0].WordAt(0x020)), 0xABABABABu);  // only the scratch record
}
