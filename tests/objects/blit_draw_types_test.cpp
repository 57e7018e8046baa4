/*
 * Draws small images with the software draw types and compares what lands on the screen with
 * boxes, single pixels or whole pictures in text. A test builds a display of a given depth, adds
 * images, places objects with a draw type and source rectangle, adjusts their record fields, and
 * then draws them by number. Some types also write to the record they draw from, so several tests
 * read fields back after drawing. The label tests check the text that is taken from a record.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "objects/draw_types_fixture.h"
#include "objects/text_draw_types.h"

namespace {

using Box = std::array<int, 4>;
// The box expected when no pixel was drawn.
constexpr Box kNothing{-1, -1, -1, -1};

// Truncation alone would turn -0.5 into 0 and -2.3 into -2, so a sprite crossing the left or top
// edge would stay on pixel 0 for nearly two pixels of movement. The two calls together round these
// values down instead.
TEST(DrawPosition, NegativePositionsRoundDown) {
  struct {
    float position;
    int32_t pixel;
  } cases[] = {{3.7f, 3}, {0.0f, 0}, {0.5f, 0}, {-0.5f, -1}, {-1.0f, -1}, {-2.3f, -3}};
  for (auto c : cases)
    EXPECT_EQ(DrawCoordinate(LoweredDrawPosition(c.position)), c.pixel) << c.position;
}

// `drawn` is left, top, right, bottom with the last two exclusive: an unscaled cell at 10 gives 10
// to 14.
struct StretchCase {
  const char* name;
  float x;
  int sx, sy;
  Box drawn;
};

class Stretch : public ::testing::TestWithParam<StretchCase> {};

// A 4 x 4 cell drawn at (x, 10) stretched to sx x sy on a 32 x 32 screen.
TEST_P(Stretch, IsCentredOnTheCell) {
  const StretchCase& c = GetParam();
  for (int bits : {16, 32}) {
    DrawTypeTest t(bits, 32, 32);
    ASSERT_TRUE(t.started());
    t.AddWorkImage();
    t.AddImage(4, 4, [](int, int) { return 2u; });
    ObjectRecord& o = t.Place(0, 2, c.x, 10, 0, 0, 4, 4);
    o.Set(field::dSXsiz, c.sx);
    o.Set(field::dSYsiz, c.sy);
    t.Draw();
    EXPECT_EQ(t.Drawn(), c.drawn) << bits << " bits";
  }
}

// The left edge is x minus half the growth, the half rounded down. Width 8 gives 10 - 2 = 8; width
// 3 gives 10 - (-1) = 11; width 5 gives 10 - 0 = 10. Width 32 starts at 10 - 14 = -4, so the
// screen cuts it to 0 to 28. At x = 0.5 the sum 0.5 - 2 = -1.5 truncates to -1 and the right edge
// is 7; truncating x first would give 6. A size below 1 or above the 32-pixel screen draws
// nothing.
INSTANTIATE_TEST_SUITE_P(
    DrawType, Stretch,
    ::testing::Values(StretchCase{"CellSizeIsUnscaled", 10, 4, 4, {10, 10, 14, 14}},
                      StretchCase{"DoubleGrowsAroundTheCell", 10, 8, 8, {8, 8, 16, 16}},
                      StretchCase{"OddShrinkHalvesDown", 10, 3, 4, {11, 10, 14, 14}},
                      StretchCase{"OddGrowHalvesDown", 10, 5, 4, {10, 10, 15, 14}},
                      StretchCase{"ScreenWide", 10, 32, 4, {0, 10, 28, 14}},
                      StretchCase{"SubtractedBeforeTruncation", 0.5f, 8, 4, {0, 10, 7, 14}},
                      StretchCase{"WiderThanTheScreen", 10, 33, 4, kNothing},
                      StretchCase{"TallerThanTheScreen", 10, 4, 33, kNothing},
                      StretchCase{"ZeroWidth", 10, 0, 4, kNothing},
                      StretchCase{"NegativeWidth", 10, -2, 4, kNothing},
                      StretchCase{"ZeroHeight", 10, 4, 0, kNothing}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Stretch, WithoutAWorkImageDrawsNothing) {
  DrawTypeTest t(32, 32, 32);
  ASSERT_TRUE(t.started());
  t.AddImage(4, 4, [](int, int) { return 2u; });
  ObjectRecord& o = t.Place(0, 3, 10, 10, 0, 0, 4, 4);
  o.Set(field::dSXsiz, 8);
  o.Set(field::dSYsiz, 8);
  t.Draw();
  EXPECT_EQ(t.Drawn(), kNothing);
  // Drawing must still be directed at the back buffer, or whatever is drawn next would miss the
  // screen.
  EXPECT_EQ(t.e().draw.BackSurface, t.e().draw.BackBuffer.get());
}

// The two members of a half-rate pair at different places, over frames whose half-frame
// flag turns over as the update pass turns it.
TEST(HalfRatePairs, NeverDrawOnTheSameFrame) {
  struct Pair {
    int a, b;
  } pairs[] = {{14, 15}, {18, 19}};
  for (Pair p : pairs) {
    for (int bits : {16, 32}) {
      DrawTypeTest t(bits, 16, 4);
      ASSERT_TRUE(t.started());
      t.AddWorkImage();
      t.AddImage(4, 4, [](int, int) { return 3u; });
      for (int k = 0; k < 2; ++k) {
        // The objects stand 8 pixels apart and are 4 wide, so the pixels at x = 0 and x = 8 tell
        // which of them was drawn.
        ObjectRecord& o = t.Place(k, k == 0 ? p.a : p.b, float(8 * k), 0, 0, 0, 4, 4);
        o.Set(field::dSXsiz, 4);
        o.Set(field::dSYsiz, 4);
      }
      int shownA = 0, shownB = 0;
      for (int frame = 0; frame < 6; ++frame) {
        t.e().script.dHalfAB = t.e().script.dHalfAB ? 0 : 1;
        // Without clearing, the pixels of the previous frame would make both members look drawn.
        t.Clear();
        t.Draw(0);
        t.Draw(1);
        bool a = t.Pixel(0, 0) != 0, b = t.Pixel(8, 0) != 0;
        EXPECT_NE(a, b) << "types " << p.a << "/" << p.b << " frame " << frame;
        // The first member of a pair belongs to the frames where the flag is set, the second to
        // the others.
        EXPECT_EQ(a, t.e().script.dHalfAB != 0);
        shownA += a;
        shownB += b;
      }
      // Six alternating frames give each member three, whichever value the flag started with.
      EXPECT_EQ(shownA, 3);
      EXPECT_EQ(shownB, 3);
    }
  }
}

TEST(LineTypes, RepeatOfLessThanOneIsStoredAsOne) {
  DrawTypeTest lines(32, 8, 8), plain(32, 8, 8);
  ASSERT_TRUE(lines.started() && plain.started());
  // The sixteen pixels have the values 1 to 16, so a repeated or misplaced line changes the
  // picture.
  auto pixel = [](int x, int y) { return uint32_t(1 + x + 4 * y); };
  lines.AddImage(4, 4, pixel);
  plain.AddImage(4, 4, pixel);
  lines.Place(0, 10, 2, 2, 0, 0, 4, 4).Set(field::dDwSize, -3);
  plain.Place(0, 0, 2, 2, 0, 0, 4, 4);
  lines.Draw();
  plain.Draw();
  // The corrected value is written back to the record, unlike the line interval of 0 in the next
  // test.
  EXPECT_EQ(lines.sprite().Get(field::dDwSize), 1);
  EXPECT_EQ(lines.Picture(), plain.Picture());
}

// An interval of 0 is drawn as 1: every line below the frame's first, which the line-skip
// blit never draws.
TEST(LineTypes, SkipOfZeroDrawsEveryLineAndKeepsTheField) {
  DrawTypeTest t(32, 8, 8);
  ASSERT_TRUE(t.started());
  t.AddImage(4, 4, [](int x, int y) { return uint32_t(1 + x + 4 * y); });
  t.Place(0, 11, 2, 2, 0, 0, 4, 4).Set(field::dLineIv, 0);
  t.Draw();
  EXPECT_EQ(t.sprite().Get(field::dLineIv), 0);
  EXPECT_EQ(t.Picture(),
            "........\n"
            "........\n"
            "........\n"
            "..5678..\n"
            "..9abc..\n"
            "..def0..\n"
            "........\n"
            "........\n");
}

// Over a background of 9, the image is one key pixel (0) followed by 7. Types 0 and 39 leave the 9
// showing and give "97"; type 1 writes the 0 as well and gives ".7".
TEST(PlainTypes, KeyedLeavesKeyPixelsAndOpaqueCoversThem) {
  DrawTypeTest t(32, 6, 1);
  ASSERT_TRUE(t.started());
  t.AddImage(2, 1, [](int x, int) { return x == 0 ? 0u : 7u; });
  moDraw::FillScreenRect(t.e(), 0, 0, 6, 1, 9);
  t.Place(0, 0, 0, 0, 0, 0, 2, 1);
  t.Place(1, 1, 2, 0, 0, 0, 2, 1);
  t.Place(2, 39, 4, 0, 0, 0, 2, 1);
  for (int k = 0; k < 3; ++k) t.Draw(k);
  EXPECT_EQ(t.Picture(), "97.797\n");
}

// Every type that draws from a scene image draws nothing for a number outside the scene's
// images; types that are not drawn here draw nothing at all.
TEST(DrawTable, ImagesOutsideTheSceneAndUnbuiltTypesDrawNothing) {
  // The scene has one image, number 0, so 1 is the first number past the end. The entries with
  // image 0 test the type instead; 35 and 48 are among the types that need 3D in use.
  struct Case {
    int type, image;
  } cases[] = {{0, -1},   {1, -1},  {2, -1}, {3, 1},   {8, -1}, {9, 1},   {10, -1},
               {11, 1},   {12, -1}, {13, 1}, {14, -1}, {22, 1}, {24, -1}, {39, 1},
               {0, 1000}, {4, 0},   {35, 0}, {40, 0},  {48, 0}, {49, 0},  {-1, 0}};
  for (Case c : cases) {
    DrawTypeTest t(32, 16, 16);
    ASSERT_TRUE(t.started());
    t.AddWorkImage();
    t.AddImage(4, 4, [](int, int) { return 5u; });
    // Type 14 draws on frames with this flag set, so its empty picture has to come from the image
    // number and not from the skipped half.
    t.e().script.dHalfAB = 1;
    ObjectRecord& o = t.Place(0, c.type, 2, 2, 0, 0, 4, 4);
    // Replaces the image of the placed object; the fields below get usable sizes and counts, so
    // that a zero among them is not what stops the drawing.
    o.Set(field::dBMPID, c.image);
    o.Set(field::dSXsiz, 4);
    o.Set(field::dSYsiz, 4);
    o.Set(field::dDwSize, 40);
    o.Set(field::dLineIv, 1);
    o.Set(field::SheetColumns, 4);
    t.Draw();
    EXPECT_EQ(t.Drawn(), kNothing) << "type " << c.type << " image " << c.image;
  }
}

TEST(DrawTable, EveryEntryIsFilledForBothDepths) {
  for (int bits : {16, 32}) {
    DrawTypeTest t(bits, 8, 8);
    ASSERT_TRUE(t.started());
    // Unused types need a routine too, because objects are drawn by calling the entry for their
    // type.
    for (DrawRoutine r : t.e().objects.DrawTable) EXPECT_NE(r, nullptr);
    // These types share one routine, so a change to type 0 or 2 also changes type 39 or 16.
    EXPECT_EQ(t.e().objects.DrawTable[0], t.e().objects.DrawTable[39]);
    EXPECT_EQ(t.e().objects.DrawTable[2], t.e().objects.DrawTable[16]);
  }
}

// Each draw adds speed times FrameDelta to the phase or scroll in the object's own record. Drawing
// is therefore not repeatable: the second draw of the wave moves its phase from 5 to 10. The
// references are kept across later Place calls, which therefore must not move the records.
TEST(RasterTypes, KeepTheirMovingStateInTheRecord) {
  DrawTypeTest t(32, 16, 16);
  ASSERT_TRUE(t.started());
  t.e().shell.FrameDelta = 1;
  t.AddImage(4, 4, [](int, int) { return 5u; });
  ObjectRecord& wave = t.Place(0, 8, 2, 2, 0, 0, 4, 4);
  wave.Set(field::dWaveSp, 5);
  ObjectRecord& tile = t.Place(1, 9, 0, 0, 0, 0, 4, 4);
  tile.Set(field::dTilXSp, -3);
  ObjectRecord& roll = t.Place(2, 13, 2, 2, 0, 0, 4, 4);
  roll.Set(field::dDwType, 1);
  roll.Set(field::dFallSp, 1);
  for (int k = 0; k < 3; ++k) t.Draw(k);
  EXPECT_FLOAT_EQ(wave.Get(field::RasterPhase), 5.0f);
  EXPECT_FLOAT_EQ(tile.Get(field::TileScrollX), -3.0f);
  EXPECT_FLOAT_EQ(roll.Get(field::RasterPhase), 1.0f);
  t.Draw(0);
  EXPECT_FLOAT_EQ(wave.Get(field::RasterPhase), 10.0f);
}

// Fills the whole label field and zeroes what the text does not reach. A text as long as the field
// leaves no terminating zero, which is the state the two tests below need.
void SetRawLabel(ObjectRecord& o, const char* text) {
  for (uint32_t i = 0; i < field::kLabelSize; ++i)
    o.Set(RecordField<uint8_t>{field::kLabel + i}, uint8_t(i < std::strlen(text) ? text[i] : 0));
}

// An empty label shows the object number, here 2, as the one argument. Any other label is the
// format itself, with five arguments starting at l(0), and is cut to eleven characters.
TEST(TextTypes, DebugBoxTextIsTheLabelOrTheObjectNumber) {
  struct Case {
    const char* label;
    std::string format;
    int32_t first;
    int32_t count;
  } cases[] = {{"", "%d", 2, 1},
               {"%d", "%d", 77, 5},
               {"HP %5d", "HP %5d", 77, 5},
               {"ABCDEFGHIJKL", "ABCDEFGHIJK", 77, 5}};
  for (const Case& c : cases) {
    ObjectRecord o;
    SetRawLabel(o, c.label);
    o.Set(field::l(0), 77);
    LabelText text = DebugBoxText(o, 2);
    EXPECT_EQ(text.format, c.format) << c.label;
    EXPECT_EQ(text.args[0], c.first) << c.label;
    EXPECT_EQ(text.count, c.count) << c.label;
    if (c.count == 5) {
      // Only l(0) was set, and the fifth argument is expected to repeat it.
      EXPECT_EQ(text.args[4], 77);
    }
  }
}

// Twelve letters fill the label without a terminator, so reading it as a C string would run into
// the bytes after it. Drawing puts a zero in the last byte of the record itself, which costs the L
// and keeps the K.
TEST(TextTypes, EndTheLabelAtItsTwelfthByte) {
  for (int type : {37, 38}) {
    DrawTypeTest t(32, 16, 16);
    ASSERT_TRUE(t.started());
    t.AddImage(4, 4, [](int, int) { return 5u; });
    ObjectRecord& o = t.Place(0, type, 2, 2, 0, 0, 4, 4);
    SetRawLabel(o, "ABCDEFGHIJKL");
    t.Draw();
    EXPECT_EQ(o.Get(RecordField<uint8_t>{field::kLabel + 11}), 0) << type;
    EXPECT_EQ(o.Get(RecordField<uint8_t>{field::kLabel + 10}), 'K') << type;
  }
}

}  // namespace
