/*
 * Draws single sprite records through the installed draw table onto a 16 x 8 back buffer and
 * compares the resulting pixels with worked values, with direct blit calls or with the plain
 * number and tile types. A Scene owns the display, the images and the screen fill; a test places a
 * record, sets the fields its type reads, draws, and then reads the screen back as pixels, a
 * changed box or a text picture. Most checks run at 16 and 32 bits, because each depth has its own
 * routines. Several tests also check that the routine left the clip rectangle and the draw target
 * as the caller had them.
 */
#include "objects/effect_draw_types.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "media/draw/effect_blits.h"
#include "objects/angles.h"
#include "objects/draw_types_fixture.h"

namespace {

// Small enough to check by hand, yet wider than high, so a routine that mixes up the two sides
// gives a different picture.
constexpr int kW = 16, kH = 8;

// A 16 x 8 screen of one pixel value with the work image, scene image 0 of w x h.
struct Scene {
  DrawTypeTest t;
  Scene(int bits, uint32_t background, int w, int h, std::function<uint32_t(int, int)> pixel)
      : t(bits, kW, kH) {
    // The work image takes the screen width for both sides, so here it is 16 x 16 and reaches
    // below the 8 screen rows.
    t.AddWorkImage();
    // One call fills two table entries: the plain image at index 0 and its working copy at index
    // 1, while ImageCount becomes 1. Tests that call a blit directly take entry 1.
    t.AddImage(w, h, pixel);
    Fill(background);
  }
  // The value goes in raw, so it must already be in the pixel format of the scene's depth.
  void Fill(uint32_t v) { t.e().draw.BackBuffer->Fill({0, 0, kW, kH}, v); }
  uint32_t Pixel(int x, int y) { return t.Pixel(x, y); }
  // The box of pixels that differ from `background` (all -1: none).
  std::array<int, 4> Changed(uint32_t background) {
    // Right and bottom are exclusive: a single changed pixel at (3, 2) gives {3, 2, 4, 3}. A pixel
    // drawn in exactly the background value does not count, so callers pick colours whose result
    // differs from the background.
    std::array<int, 4> b{-1, -1, -1, -1};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (Pixel(x, y) == background) continue;
        if (b[0] < 0) b = {x, y, x + 1, y + 1};
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
      }
    return b;
  }
  // One hex digit per pixel and a newline per row. Only the low four bits show, so 16 prints as
  // '0', while a true 0 prints as '.' and stays distinguishable from it.
  std::string Region(int x, int y, int w, int h) {
    std::string out;
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) {
        uint32_t v = Pixel(i, j);
        out += v == 0 ? '.' : "0123456789abcdef"[v & 15];
      }
      out += '\n';
    }
    return out;
  }
};

using Box = std::array<int, 4>;
// Equal to what Changed returns when no pixel differs, so it can stand as the expected box of a
// case that must draw nothing.
constexpr Box kNothing{-1, -1, -1, -1};

Box Of(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A 4 x 4 picture of the values 1 to 16.
uint32_t Square(int x, int y) { return uint32_t(y * 4 + x + 1); }

// Types 25 and 26 have the same routine in both columns; the other rows need a different one for
// each depth. A swapped pair would still draw, but with the wrong pixel format, which is why the
// pointers themselves are compared.
TEST(EffectDrawTable, InstallsTheTwinsOfTheDepth) {
  struct {
    int type;
    DrawRoutine r16, r32;
  } rows[] = {
      {4, DrawAlpha16, DrawAlpha32},
      {5, DrawHalf16, DrawHalf32},
      {6, DrawRotated16, DrawRotated32},
      {7, DrawRotZoom16, DrawRotZoom32},
      {17, DrawStretchHalf16, DrawStretchHalf32},
      {20, DrawAddScaled16, DrawAddScaled32},
      {21, DrawAdd16, DrawAdd32},
      {23, DrawStretchAdd16, DrawStretchAdd32},
      {25, DrawTileWave, DrawTileWave},
      {26, DrawTileJitter, DrawTileJitter},
      {27, DrawTileAlpha16, DrawTileAlpha32},
      {28, DrawTileAddScaled16, DrawTileAddScaled32},
      {29, DrawRotZoomAlpha16, DrawRotZoomAlpha32},
      {30, DrawRotZoomAdd16, DrawRotZoomAdd32},
      {31, DrawNumber16, DrawNumber32},
      {32, DrawNumberB16, DrawNumberB32},
      {33, DrawStretchAlpha16, DrawStretchAlpha32},
      {34, DrawStretchAddScaled16, DrawStretchAddScaled32},
  };
  // Two separate tables are filled side by side, so the check needs neither a display nor an
  // engine.
  DrawTableArray t16, t32;
  FillDrawTable(t16, false);
  FillDrawTable(t32, true);
  for (auto r : rows) {
    EXPECT_EQ(t16[size_t(r.type)], r.r16) << r.type;
    EXPECT_EQ(t32[size_t(r.type)], r.r32) << r.type;
  }
}

// Colours are raw pixel values: 8 bits per component at 32 bits, and 5-6-5 at 16 bits. The half
// blend halves each side before adding, so white on white gives 127 + 127 = 254, or FE, and at 16
// bits 15, 31, 15 doubled to 30, 62, 30, which is F7DE. Scaled addition multiplies the sprite
// first: FF at 50 % is 127, plus 1 is 80 hex.
struct BlendCase {
  const char* name;
  int bits, type, blend;
  uint32_t background, sprite, result;
};

class CapturedBlend : public ::testing::TestWithParam<BlendCase> {};

// A 2 x 2 sprite whose bottom-right pixel is 0, blended at (3, 2).
TEST_P(CapturedBlend, BlendsTheSpriteOverTheScreen) {
  const BlendCase& c = GetParam();
  // The lambda makes the bottom-right pixel 0, the transparent key, whatever colour the case uses;
  // that pixel lands at (4, 3).
  Scene s(c.bits, c.background, 2, 2,
          [&](int x, int y) { return x == 1 && y == 1 ? 0u : c.sprite; });
  ASSERT_TRUE(s.t.started());
  // Type 5 and type 21 cases pass blend 0 and still expect a full effect, so those types must not
  // depend on dBlend.
  s.t.Place(0, c.type, 3, 2, 0, 0, 2, 2).Set(field::dBlend, c.blend);
  s.t.Draw();
  EXPECT_EQ(s.Pixel(3, 2), c.result) << std::hex << s.Pixel(3, 2);
  EXPECT_EQ(s.Pixel(4, 2), c.result);
  EXPECT_EQ(s.Pixel(4, 3), c.background) << "the zero pixel stays transparent";
  // The points (2, 2) and (5, 4) lie just outside the sprite's box from (3, 2) to (5, 4), so a
  // blend that spills over by one pixel is caught there.
  EXPECT_EQ(s.Pixel(2, 2), c.background);
  EXPECT_EQ(s.Pixel(5, 4), c.background);
  // Later sprites draw to BackSurface. A routine that left it on another image, or left a narrowed
  // clip, would spoil whatever is drawn next.
  EXPECT_EQ(s.t.e().draw.BackSurface, s.t.e().draw.BackBuffer.get());
  EXPECT_EQ(Of(s.t.e().draw.ClipRect), (Box{0, 0, kW, kH}));
}

INSTANTIATE_TEST_SUITE_P(
    EffectDrawType, CapturedBlend,
    ::testing::Values(
        BlendCase{"AlphaZeroLeavesTheScreen", 32, 4, 0, 0x00204060, 0x00A0C0E0, 0x00204060},
        BlendCase{"AlphaFullIsTheSprite", 32, 4, 100, 0x00204060, 0x00A0C0E0, 0x00A0C0E0},
        BlendCase{"AlphaHalf32", 32, 4, 50, 0x00204060, 0x00A0C0E0, 0x006080A0},
        BlendCase{"AlphaHalf16", 16, 4, 50, 0x0000, 0xFFFF, 0x7BEF},
        BlendCase{"AlphaFullIsTheSprite16", 16, 4, 100, 0x1234, 0x4321, 0x4321},
        BlendCase{"HalfWhiteOnWhite32", 32, 5, 0, 0x00FFFFFF, 0x00FFFFFF, 0x00FEFEFE},
        BlendCase{"HalfWhiteOnWhite16", 16, 5, 0, 0xFFFF, 0xFFFF, 0xF7DE},
        BlendCase{"AddSaturates32", 32, 21, 0, 0x00808080, 0x00808080, 0x00FFFFFF},
        BlendCase{"AddSums16", 16, 21, 0, 0x1082, 0x0821, 0x18A3},
        BlendCase{"AddScaledHalf32", 32, 20, 50, 0x00010101, 0x00FF8040, 0x00804121},
        BlendCase{"AddScaledTriple16", 16, 20, 300, 0x0821, 0x0821, 0x2084}),
    [](const auto& info) { return std::string(info.param.name); });

struct EdgeCase {
  const char* name;
  float x, y;
  Box changed;
};

class CapturedEdge : public ::testing::TestWithParam<EdgeCase> {};

// A white 3 x 2 sprite halved onto white: only the visible part changes.
TEST_P(CapturedEdge, BlendsOnlyTheVisiblePart) {
  // Halving makes white slightly darker, so every pixel the blend touches differs from the
  // background and Changed sees it. At x = -1 the three columns cover -1 to 1, of which 0 and 1
  // remain, giving the box from 0 to 2.
  const EdgeCase& c = GetParam();
  for (int bits : {16, 32}) {
    uint32_t white = bits == 16 ? 0xFFFF : 0x00FFFFFF;
    Scene s(bits, white, 3, 2, [&](int, int) { return white; });
    ASSERT_TRUE(s.t.started());
    s.t.Place(0, 5, c.x, c.y, 0, 0, 3, 2);
    s.t.Draw();
    EXPECT_EQ(s.Changed(white), c.changed) << bits << " bits";
  }
}

INSTANTIATE_TEST_SUITE_P(EffectDrawType, CapturedEdge,
                         ::testing::Values(EdgeCase{"Inside", 5, 3, {5, 3, 8, 5}},
                                           EdgeCase{"HalfOffTheLeft", -1, 3, {0, 3, 2, 5}},
                                           EdgeCase{"HalfOffTheTop", 5, -1, {5, 0, 8, 1}},
                                           EdgeCase{"HalfOffTheRight", 14, 3, {14, 3, 16, 5}},
                                           EdgeCase{"HalfOffTheBottom", 5, 7, {5, 7, 8, 8}},
                                           EdgeCase{"OffTheScreen", -3, 3, kNothing}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the cell is copied back: a smaller frame leaves the rest of the cell as it was, a larger
// frame is cut to the cell; the caller's clip rectangle holds for the copy.
TEST(EffectDrawType, CapturedCopyIsTheCellInTheCallersClip) {
  // The cell starts at (3, 2). A 4 x 4 frame in a 2 x 3 cell therefore ends at (5, 5), and a 4 x 4
  // cell ending at (7, 6) under a clip that starts at (4, 3) leaves the box from (4, 3) to (7, 6).
  struct {
    const char* name;
    int frameW, frameH, cellW, cellH;
    platform::Rect clip;
    Box changed;
  } cases[] = {
      {"FrameSmallerThanTheCell", 2, 2, 4, 4, {0, 0, kW, kH}, {3, 2, 5, 4}},
      {"FrameLargerThanTheCell", 4, 4, 2, 3, {0, 0, kW, kH}, {3, 2, 5, 5}},
      {"CallersClip", 4, 4, 4, 4, {4, 3, 16, 8}, {4, 3, 7, 6}},
  };
  for (auto c : cases) {
    Scene s(32, 0x00000001, 4, 4, [](int, int) { return 0x00000080u; });
    ASSERT_TRUE(s.t.started());
    ObjectRecord& o = s.t.Place(0, 4, 3, 2, 0, 0, c.frameW, c.frameH);
    // Place derives the cell size from the frame, so the differing cell size has to be set after
    // it.
    o.Set(field::CellWidth, c.cellW);
    o.Set(field::CellHeight, c.cellH);
    o.Set(field::dBlend, 100);
    // The clip is narrowed before the draw and must come back unchanged, not widened to the full
    // screen.
    moDraw::SetClip(s.t.e(), c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    s.t.Draw();
    EXPECT_EQ(s.Changed(1), c.changed) << c.name;
    EXPECT_EQ(Of(s.t.e().draw.ClipRect), Of(c.clip)) << c.name;
    EXPECT_EQ(s.t.e().draw.BackSurface, s.t.e().draw.BackBuffer.get()) << c.name;
  }
}

// The screen region of the 4 x 4 cell at (2, 1) after a turn of dAngle.
std::string Turned(int bits, int type, int32_t angle, float zoom, int blend, int32_t* stored,
                   float* storedZoom) {
  // The screen starts at 0, so blends at 100 % show the sprite's own values and untouched pixels
  // print as '.'.
  Scene s(bits, 0, 4, 4, Square);
  if (!s.t.started()) return "not started";
  ObjectRecord& o = s.t.Place(0, type, 2, 1, 0, 0, 4, 4);
  o.Set(field::dAngle, angle);
  o.Set(field::dZoom, zoom);
  o.Set(field::dBlend, blend);
  s.t.Draw();
  // The draw writes the normalised angle and zoom back into the record, so both are read only
  // after it. Callers that do not need them pass null.
  if (stored) *stored = o.Get(field::dAngle);
  if (storedZoom) *storedZoom = o.Get(field::dZoom);
  return s.Region(2, 1, 4, 4);
}

// dAngle counts clockwise in steps, the blit counter-clockwise in degrees: a quarter turn
// clockwise is the blit's 270.
TEST(EffectDrawType, RotatedTurnsClockwiseAsTheAngleGrows) {
  // With 256 steps to a turn, the angle is first masked to 0 to 255 and then turned into 360 minus
  // its degrees, cut to a whole number. 261 becomes 5, which is 7.03 degrees, and 352.97 is cut to
  // 352. -64 wraps to 192, which is 270 degrees clockwise and so 90 for the blit; INT_MIN masks to
  // 0.
  struct {
    int32_t angle, stored;
    int degrees;
  } cases[] = {{0, 0, 0},     {64, 64, 270},  {128, 128, 180}, {192, 192, 90},
               {261, 5, 352}, {-64, 192, 90}, {INT_MIN, 0, 0}};
  for (int bits : {16, 32})
    for (auto c : cases) {
      int32_t stored = -1;
      std::string drawn = Turned(bits, 6, c.angle, 100, 0, &stored, nullptr);
      EXPECT_EQ(stored, c.stored) << c.angle;
      Scene s(bits, 0, 4, 4, Square);
      ASSERT_TRUE(s.t.started());
      // The working copy at index 1 is the blit's source. The reference picture is drawn in a
      // fresh scene, so nothing of the routine's own drawing can leak into it.
      int copy = s.t.e().scene.SceneImageTable[1];
      if (bits == 16)
        moDraw::BlitRotate16(s.t.e(), 2, 1, 6, 5, c.degrees, copy, 0, 0, 4, 4);
      else
        moDraw::BlitRotate32(s.t.e(), 2, 1, 6, 5, c.degrees, copy, 0, 0, 4, 4);
      EXPECT_EQ(drawn, s.Region(2, 1, 4, 4)) << c.angle << " steps, " << bits << " bits";
    }
  // A fixed picture, so that routine and blit cannot be wrong together. An exact clockwise turn
  // would start with the row "d951"; the turn lands one column further right, so the left column
  // is empty and the old top row falls outside the region.
  EXPECT_EQ(Turned(32, 6, 64, 100, 0, nullptr, nullptr), ".d95\n.ea6\n.fb7\n.0c8\n");
}

// At 4096 steps a quarter turn is 1024 steps, and the angle is masked to that resolution.
TEST(EffectDrawType, RotatedFollowsTheAngleResolution) {
  // 4096 + 3 is masked to 3 steps, about 0.26 degrees, and 359.74 is cut to 359. Under the default
  // 256 steps 1024 would mask to 0, so the first case fails if the resolution is ignored.
  struct {
    int32_t angle, stored;
    int degrees;
  } cases[] = {{1024, 1024, 270}, {4096 + 3, 3, 359}, {2048, 2048, 180}};
  for (auto c : cases) {
    Scene a(32, 0, 4, 4, Square), b(32, 0, 4, 4, Square);
    ASSERT_TRUE(a.t.started() && b.t.started());
    // The resolution belongs to the engine, so only scene a is changed; scene b gets its angle
    // directly in degrees.
    ASSERT_TRUE(SetAngleSteps(a.t.e().angles, 4096));
    ObjectRecord& o = a.t.Place(0, 6, 2, 1, 0, 0, 4, 4);
    o.Set(field::dAngle, c.angle);
    a.t.Draw();
    EXPECT_EQ(o.Get(field::dAngle), c.stored);
    moDraw::BlitRotate32(b.t.e(), 2, 1, 6, 5, c.degrees, b.t.e().scene.SceneImageTable[1], 0, 0, 4,
                         4);
    EXPECT_EQ(a.Region(2, 1, 4, 4), b.Region(2, 1, 4, 4)) << c.angle;
  }
}

// `stored` is dZoom as the draw leaves it, in percent. Type 7 clamps to 1 to 100 and so still
// draws one pixel at zero, while types 29 and 30 clamp to 0 to 100 and draw nothing there. Not a
// number goes to the lower limit.
struct ZoomCase {
  const char* name;
  int type;
  float zoom, stored;
  int blend;
  const char* picture;
};

class ZoomedTurn : public ::testing::TestWithParam<ZoomCase> {};

// Zoom only shrinks, about the cell's centre; the zoom is clamped and stored back.
TEST_P(ZoomedTurn, ClampsTheZoomAndStaysCentred) {
  const ZoomCase& c = GetParam();
  for (int bits : {16, 32}) {
    // A value no case expects, so a draw that never ran cannot pass as a stored zoom.
    float stored = -99;
    EXPECT_EQ(Turned(bits, c.type, 0, c.zoom, c.blend, nullptr, &stored), c.picture) << bits;
    EXPECT_EQ(stored, c.stored);
  }
}

// The last pixel of Square is 16, whose low four bits are 0, hence the '0' at the end instead of
// 'g' or '.'. At half zoom every second pixel remains: 1, 3, 9 and 11, the last printed as 'b'.
const char* const kWhole = "1234\n5678\n9abc\ndef0\n";
const char* const kEmpty = "....\n....\n....\n....\n";

INSTANTIATE_TEST_SUITE_P(
    EffectDrawType, ZoomedTurn,
    ::testing::Values(ZoomCase{"AboveFullIsFull", 7, 250, 100, 0, kWhole},
                      ZoomCase{"HalfShrinksAboutTheCentre", 7, 50, 50, 0,
                               "....\n.13.\n.9b.\n....\n"},
                      ZoomCase{"ZeroIsOnePercent", 7, 0, 1, 0, "....\n....\n..1.\n....\n"},
                      ZoomCase{"NegativeIsOnePercent", 7, -3, 1, 0, "....\n....\n..1.\n....\n"},
                      ZoomCase{"NotANumberIsOnePercent", 7, std::numeric_limits<float>::quiet_NaN(),
                               1, 0, "....\n....\n..1.\n....\n"},
                      ZoomCase{"AlphaNegativeDrawsNothing", 29, -5, 0, 100, kEmpty},
                      ZoomCase{"AlphaZeroDrawsNothing", 29, 0, 0, 100, kEmpty},
                      ZoomCase{"AlphaHugeIsFull", 29, 1e30f, 100, 100, kWhole},
                      ZoomCase{"AlphaHalf", 29, 50, 50, 100, "....\n.13.\n.9b.\n....\n"},
                      ZoomCase{"AlphaNoneLeavesTheScreen", 29, 100, 100, 0, kEmpty},
                      ZoomCase{"AddFullOntoBlackIsTheSprite", 30, 100, 100, 100, kWhole},
                      ZoomCase{"AddNegativeDrawsNothing", 30, -5, 0, 100, kEmpty}),
    [](const auto& info) { return std::string(info.param.name); });

// sx and sy are the stretched size, and `result` is checked at the top-left corner of the changed
// box. It plays no part when that box is kNothing.
struct StretchBlendCase {
  const char* name;
  int bits, type, blend, sx, sy;
  uint32_t background, sprite, result;
  Box changed;
};

class StretchedBlend : public ::testing::TestWithParam<StretchBlendCase> {};

// A 2 x 2 cell at (6, 3) stretched to sx x sy and blended straight onto the screen.
TEST_P(StretchedBlend, IsCentredOnTheCellAndBlended) {
  const StretchBlendCase& c = GetParam();
  Scene s(c.bits, c.background, 2, 2, [&](int, int) { return c.sprite; });
  ASSERT_TRUE(s.t.started());
  // The 2 x 2 cell at (6, 3) has its centre at (7, 4). A stretch to 6 x 2 starts at 7 - 3 = 4 and
  // 4 - 1 = 3, so it covers (4, 3) to (10, 5).
  ObjectRecord& o = s.t.Place(0, c.type, 6, 3, 0, 0, 2, 2);
  o.Set(field::dBlend, c.blend);
  o.Set(field::dSXsiz, c.sx);
  o.Set(field::dSYsiz, c.sy);
  s.t.Draw();
  // Sizes of zero or less, and sizes beyond the 16 x 8 screen even by one pixel, such as 17 or 9,
  // draw nothing at all instead of being clipped.
  EXPECT_EQ(s.Changed(c.background), c.changed);
  if (c.changed != kNothing) {
    uint32_t corner = s.Pixel(c.changed[0], c.changed[1]);
    EXPECT_EQ(corner, c.result) << std::hex << corner;
  }
  EXPECT_EQ(s.t.e().draw.BackSurface, s.t.e().draw.BackBuffer.get());
}

INSTANTIATE_TEST_SUITE_P(
    EffectDrawType, StretchedBlend,
    ::testing::Values(
        StretchBlendCase{
            "Half32", 32, 17, 0, 4, 4, 0x00FFFFFF, 0x00FFFFFF, 0x00FEFEFE, {5, 2, 9, 6}},
        StretchBlendCase{"Half16", 16, 17, 0, 4, 2, 0xFFFF, 0xFFFF, 0xF7DE, {5, 3, 9, 5}},
        StretchBlendCase{
            "Add32", 32, 23, 0, 4, 4, 0x00808080, 0x00808080, 0x00FFFFFF, {5, 2, 9, 6}},
        StretchBlendCase{
            "Alpha32", 32, 33, 50, 6, 2, 0x00204060, 0x00A0C0E0, 0x006080A0, {4, 3, 10, 5}},
        StretchBlendCase{"Alpha16", 16, 33, 50, 2, 2, 0, 0xFFFF, 0x7BEF, {6, 3, 8, 5}},
        StretchBlendCase{"AddScaled16", 16, 34, 300, 4, 4, 0x0821, 0x0821, 0x2084, {5, 2, 9, 6}},
        StretchBlendCase{"WiderThanTheScreen", 32, 33, 100, 17, 2, 0, 5, 5, kNothing},
        StretchBlendCase{"TallerThanTheScreen", 32, 34, 100, 2, 9, 0, 5, 5, kNothing},
        StretchBlendCase{"NegativeSize", 16, 17, 100, -4, 2, 0, 5, 5, kNothing},
        StretchBlendCase{"ZeroSize", 16, 23, 100, 4, 0, 0, 5, 5, kNothing}),
    [](const auto& info) { return std::string(info.param.name); });

// A digit sheet as the number display reads it: four columns of 2 x 1 cells from row 1.
uint32_t Digits(int x, int y) { return y == 0 ? 15u : uint32_t((y - 1) * 4 + x / 2 + 1); }

// Draws one number and returns the whole screen, since the digits reach beyond a single cell.
std::string NumberPicture(int bits, int type, int blend, int32_t value, uint32_t background) {
  Scene s(bits, background, 8, 4, Digits);
  if (!s.t.started()) return "not started";
  ObjectRecord& o = s.t.Place(0, type, 12, 2, 0, 0, 1, 1);
  // The frame given to Place is only 1 x 1; the digit cell is set here and must follow Place,
  // which would otherwise overwrite it.
  o.Set(field::CellWidth, 2);
  o.Set(field::CellHeight, 1);
  o.Set(field::SheetColumns, 4);
  // Digits start at sheet row 1. Row 0 is filled with 15, so a display that ignores this offset
  // shows up as 'f' in the picture.
  o.Set(field::cAnimY, 1);
  o.Set(field::dGapSz, 1);
  o.Set(field::dBlend, blend);
  o.Set(field::l(0), value);
  s.t.Draw();
  return s.t.Picture();
}

// The blended number displays lay their digits out as the number display does.
TEST(EffectDrawType, BlendedNumbersHaveTheNumberLayout) {
  for (int bits : {16, 32})
    for (int32_t value : {0, 7, -305, INT_MIN}) {
      // Type 22 is the unblended reference. On a black screen full alpha and full addition both
      // yield the digit's own pixels, so the three pictures must match exactly.
      std::string plain = NumberPicture(bits, 22, 0, value, 0);
      EXPECT_EQ(NumberPicture(bits, 31, 100, value, 0), plain) << value;
      EXPECT_EQ(NumberPicture(bits, 32, 100, value, 0), plain) << value;
      std::string untouched;
      for (int y = 0; y < kH; ++y) untouched += std::string(kW, '3') + "\n";
      // At blend 0 the digits vanish and the background of 3s must survive in every pixel.
      EXPECT_EQ(NumberPicture(bits, 31, 0, value, 3), untouched) << value;
    }
}

// A tile image of 2 x 2 with one pixel 0, laid over the whole screen.
uint32_t Tile(int x, int y) { return x == 1 && y == 1 ? 0u : uint32_t(2 + x + 2 * y); }

// `sx` goes into dSXsiz and stays 0 except where a test wants the layer refused for its width.
std::string TilePicture(int bits, int type, int blend, uint32_t background, int sx = 0) {
  Scene s(bits, background, 2, 2, Tile);
  if (!s.t.started()) return "not started";
  ObjectRecord& o = s.t.Place(0, type, 1, 0, 0, 0, 2, 2);
  o.Set(field::dBlend, blend);
  o.Set(field::dSXsiz, sx);
  s.t.Draw();
  EXPECT_EQ(s.t.e().draw.BackSurface, s.t.e().draw.BackBuffer.get());
  return s.t.Picture();
}

// The tiled layers built in the work image show the tiles where the plain tile layer does;
// the tile image's 0 pixels stay transparent.
TEST(EffectDrawType, TiledLayersLayTheTilesOverTheScreen) {
  for (int bits : {16, 32}) {
    std::string tiles = TilePicture(bits, 9, 0, 0);
    // Without this check, empty pictures would match one another and the comparisons below would
    // prove nothing.
    ASSERT_NE(tiles.find('2'), std::string::npos);
    // Amplitude and scroll speed 0: the wave and the jitter put the layer down unmoved.
    EXPECT_EQ(TilePicture(bits, 25, 0, 0), tiles) << bits;
    EXPECT_EQ(TilePicture(bits, 26, 0, 0), tiles) << bits;
    EXPECT_EQ(TilePicture(bits, 27, 100, 0), tiles) << bits;
    EXPECT_EQ(TilePicture(bits, 28, 100, 0), tiles) << bits;
    // Over a screen of 1s the gaps keep the screen; the sum adds 1 to every tile pixel.
    std::string overOnes = tiles, added = tiles;
    for (char& c : overOnes) c = c == '.' ? '1' : c;
    // Tile values 2, 3 and 4 become 3, 4 and 5, the gaps show the screen's 1, and newlines must
    // stay as they are.
    for (char& c : added) c = c == '.' ? '1' : c == '\n' ? c : char(c + 1);
    EXPECT_EQ(TilePicture(bits, 27, 100, 1), overOnes) << bits;
    EXPECT_EQ(TilePicture(bits, 28, 100, 1), added) << bits;
    // Nothing at all with a stretch size wider than the screen.
    std::string ones;
    for (int y = 0; y < kH; ++y) ones += std::string(kW, '1') + "\n";
    // kW + 1 is 17, one pixel more than the screen width.
    for (int type : {25, 26, 27, 28}) EXPECT_EQ(TilePicture(bits, type, 100, 1, kW + 1), ones);
  }
}

// Alpha 50 % over the whole screen: each tile pixel is the mean of the layer and the screen.
TEST(EffectDrawType, TileAlphaBlendsTheWholeScreen) {
  Scene s(32, 0x00000040, 2, 2, [](int, int) { return 0x00000080u; });
  ASSERT_TRUE(s.t.started());
  s.t.Place(0, 27, 0, 0, 0, 0, 2, 2).Set(field::dBlend, 50);
  s.t.Draw();
  // The mean of 40 and 80 hex is 60. ASSERT ends the test at the first wrong pixel, instead of
  // reporting up to 128 of them.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(s.Pixel(x, y), 0x00000060u) << x << "," << y;
}

// Records a broken or hostile game file may hold: each draws nothing outside the clip
// rectangle, reads nothing outside its images, and puts the clip and the target back.
TEST(EffectDrawType, HostileRecordsStayInsideTheClip) {
  using Change = std::function<void(ObjectRecord&)>;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct {
    const char* name;
    Change change;
    // True only for bad image numbers. Number 1 is refused although the table has an entry there,
    // because ImageCount is 1 and that entry is the working copy. False does not demand a drawing;
    // it only limits where one may appear.
    bool nothing;  // draws nothing at all
  } cases[] = {
      {"ImageBeyondTheTable", [](ObjectRecord& o) { o.Set(field::dBMPID, 1); }, true},
      {"NegativeImage", [](ObjectRecord& o) { o.Set(field::dBMPID, -1); }, true},
      {"HugeImage", [](ObjectRecord& o) { o.Set(field::dBMPID, INT_MAX); }, true},
      {"NegativeCell", [](ObjectRecord& o) { o.Set(field::CellWidth, -5); }, false},
      {"HugeCell", [](ObjectRecord& o) { o.Set(field::CellWidth, INT_MAX); }, false},
      {"MostNegativeCell", [](ObjectRecord& o) { o.Set(field::CellHeight, INT_MIN); }, false},
      {"FarRight", [](ObjectRecord& o) { o.Set(field::dXdwpos, 3e9f); }, false},
      {"FarLeft", [](ObjectRecord& o) { o.Set(field::dXdwpos, -3e9f); }, false},
      {"PositionNotANumber", [=](ObjectRecord& o) { o.Set(field::dYdwpos, nan); }, false},
      {"FrameBeyondThePicture", [](ObjectRecord& o) { o.Set(field::dDrawX2, INT_MAX); }, false},
      {"FrameBeforeThePicture", [](ObjectRecord& o) { o.Set(field::dDrawY1, INT_MIN); }, false},
      {"InvertedFrame", [](ObjectRecord& o) { o.Set(field::dDrawX1, 10); }, false},
      {"NegativeStretch", [](ObjectRecord& o) { o.Set(field::dSXsiz, -1); }, false},
      {"HugeStretch", [](ObjectRecord& o) { o.Set(field::dSYsiz, INT_MAX); }, false},
      {"HugeZoom", [](ObjectRecord& o) { o.Set(field::dZoom, 1e30f); }, false},
      {"InfiniteZoom", [=](ObjectRecord& o) { o.Set(field::dZoom, inf); }, false},
      {"NegativeInfiniteZoom", [=](ObjectRecord& o) { o.Set(field::dZoom, -inf); }, false},
      {"HugeBlend", [](ObjectRecord& o) { o.Set(field::dBlend, INT_MAX); }, false},
      {"MostNegativeBlend", [](ObjectRecord& o) { o.Set(field::dBlend, INT_MIN); }, false},
      {"MostNegativeAngle", [](ObjectRecord& o) { o.Set(field::dAngle, INT_MIN); }, false},
      {"NoSheetColumns", [](ObjectRecord& o) { o.Set(field::SheetColumns, 0); }, false},
      {"NegativeSheetColumns", [](ObjectRecord& o) { o.Set(field::SheetColumns, -1); }, false},
      {"HugeGap", [](ObjectRecord& o) { o.Set(field::dGapSz, INT_MAX); }, false},
      {"MostNegativeNumber", [](ObjectRecord& o) { o.Set(field::l(0), INT_MIN); }, false},
      {"HugeWave", [](ObjectRecord& o) { o.Set(field::dWaveWt, INT_MAX); }, false},
      {"HugeTileSpeed", [](ObjectRecord& o) { o.Set(field::dTilYSp, INT_MIN); }, false},
  };
  // The same 18 types as in the table test above; a new effect type needs an entry in both lists.
  const int types[] = {4, 5, 6, 7, 17, 20, 21, 23, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
  // Leaves a margin of two columns at the sides and one row at top and bottom, so an overrun of
  // the clip is still on the screen and can be seen.
  const platform::Rect clip{2, 1, 14, 7};
  for (int bits : {16, 32}) {
    Scene s(bits, 0, 4, 4, Square);
    ASSERT_TRUE(s.t.started());
    for (const auto& c : cases)
      for (int type : types) {
        s.Fill(0);
        moDraw::SetClip(s.t.e(), 0, 0, kW, kH);
        // The scene is shared by all cases of a depth. A fresh record drops the previous case's
        // bad field, and any angle or zoom a draw stored back.
        s.t.sprite(0) = ObjectRecord{};
        ObjectRecord& o = s.t.Place(0, type, 1, 0, 0, 0, 4, 4);
        // Ordinary values first, so that each type has something to draw and the case's single
        // change, applied last, is the only odd field.
        o.Set(field::dBlend, 100);
        o.Set(field::dZoom, 100.0f);
        o.Set(field::dSXsiz, 4);
        o.Set(field::dSYsiz, 4);
        o.Set(field::SheetColumns, 2);
        o.Set(field::l(0), 12);
        c.change(o);
        moDraw::SetClip(s.t.e(), clip.left, clip.top, clip.right, clip.bottom);
        s.t.Draw();
        std::string where = std::string(c.name) + ", type " + std::to_string(type) + ", " +
                            std::to_string(bits) + " bits";
        Box changed = s.Changed(0);
        if (c.nothing) {
          EXPECT_EQ(changed, kNothing) << where;
        } else if (changed != kNothing) {
          // The changed box has exclusive right and bottom edges like the clip rectangle, so
          // touching the limit is allowed.
          EXPECT_GE(changed[0], clip.left) << where;
          EXPECT_GE(changed[1], clip.top) << where;
          EXPECT_LE(changed[2], clip.right) << where;
          EXPECT_LE(changed[3], clip.bottom) << where;
        }
        EXPECT_EQ(Of(s.t.e().draw.ClipRect), Of(clip)) << where;
        EXPECT_EQ(s.t.e().draw.BackSurface, s.t.e().draw.BackBuffer.get()) << where;
      }
  }
}

}  // namespace
