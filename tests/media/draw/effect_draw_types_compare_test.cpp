// The blended sprite draw types against their former round trip through the work image
// (capture the cell, blend there, copy the cell back): seeded random sprites, frames, cells,
// strengths and clips at both depths must leave the same back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "media/draw/effect_blit_fixture.h"
#include "objects/draw_frame.h"
#include "objects/draw_types.h"
#include "objects/effect_draw_types.h"
#include "objects/effect_twins.h"

namespace {

// Takes 64 bits so that a position plus a cell size can be summed without overflow and tested
// before it is narrowed to int.
bool InInt(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The former draw: the cell captured into the work image, the frame blended there, the cell
// copied back.
template <int Bits>
void FormerCaptured(Engine& e, int32_t object, Blend blend) {
  const ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  moDraw::State& d = e.draw;
  int copy = WorkingCopy(e, *o);
  platform::Surface* work = moDraw::ObjectSurface(e, d.WorkImage);
  // The early returns come before anything is drawn, so a case that fails here expects an
  // untouched back buffer.
  if (!copy || d.WorkImage == 0 || !work) return;
  SpriteFrame f = FrameOf(*o);
  int64_t cw = o->Get(field::CellWidth), ch = o->Get(field::CellHeight);
  if (cw <= 0 || ch <= 0 || cw > work->Width() || ch > work->Height()) return;
  if (!InInt(f.x + cw) || !InInt(f.y + ch)) return;

  // The clip is opened to the whole screen because the blend works in the work image's
  // coordinates, where the cell starts at 0, 0 wherever it is on the screen. The saved clip is
  // back in force before the cell is copied back.
  platform::Rect saved = d.ClipRect;
  moDraw::SetClip(e, 0, 0, e.shell.ScreenWidth, e.shell.ScreenHeight);
  moDraw::Capture(e, d.WorkImage, f.x, f.y, int(f.x + cw), int(f.y + ch));
  platform::Surface* target = d.BackSurface;
  d.BackSurface = work;
  // The frame may be larger than the cell. With a cell 20 wide and a frame 45 wide, columns 20 to
  // 44 land in the work image only, as the copy back takes just the cell.
  BlendBlit<Bits>(e, blend, BlendStrength(*o), 0, 0, copy, f.left, f.top, f.right, f.bottom);
  d.BackSurface = target;
  d.ClipRect = saved;
  moDraw::BltOpaque(e, f.x, f.y, d.WorkImage, 0, 0, int(cw), int(ch));
}

template <int Bits>
void Compare(uint32_t seed, int cases) {
  using Draw = void (*)(Engine&, int32_t);
  struct Type {
    Blend blend;
    Draw ours;
  };
  // Each row pairs a draw with the blend the round trip must use for it.
  const Type types[] = {
      {Blend::Alpha, Bits == 16 ? &DrawAlpha16 : &DrawAlpha32},
      {Blend::Half, Bits == 16 ? &DrawHalf16 : &DrawHalf32},
      {Blend::Add, Bits == 16 ? &DrawAdd16 : &DrawAdd32},
      {Blend::AddScaled, Bits == 16 ? &DrawAddScaled16 : &DrawAddScaled32},
  };
  EffectTest t(Bits, 64, 48);
  ASSERT_TRUE(t.started());
  Engine& e = t.e();
  std::mt19937 g(seed);
  // Both ends are included: range(-2, 55) is g() % 58 - 2. hi must not be below lo.
  auto range = [&](int lo, int hi) { return lo + int(g() % uint32_t(hi - lo + 1)); };
  const uint32_t mask = Bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  e.shell.ScreenWidth = 64;
  e.shell.ScreenHeight = 48;
  // Smaller than the 64 x 48 back buffer and than the largest cells drawn below (55 x 45), so
  // cells that do not fit occur too.
  e.draw.WorkImage = t.MakeObject(50, 40, [](int, int) { return 0u; });
  e.draw.WorkImageSide = 50;
  int images[2];
  for (int& image : images) image = t.MakeObject(36, 30, [](int, int) { return 0u; });
  e.scene.SceneImageTable = {images[0], images[1]};
  e.scene.ImageCount = 1;
  e.objects.ObjectTable.assign(1, ObjectRecord{});
  platform::Surface& back = t.back();
  platform::Surface& frame = *moDraw::ObjectSurface(e, images[1]);
  auto pixels = [&] {
    std::vector<uint32_t> out;
    for (int y = 0; y < back.Height(); ++y)
      for (int x = 0; x < back.Width(); ++x) out.push_back(back.RawPixel(x, y));
    return out;
  };
  for (int n = 0; n < cases; ++n) {
    for (int y = 0; y < frame.Height(); ++y)
      for (int x = 0; x < frame.Width(); ++x)
        frame.SetRawPixel(x, y, g() % 4 == 0 ? 0u : g() & mask);
    for (int y = 0; y < back.Height(); ++y)
      for (int x = 0; x < back.Width(); ++x) back.SetRawPixel(x, y, g() & mask);
    const Type& type = types[g() % std::size(types)];
    ObjectRecord& o = e.objects.ObjectTable[0];
    o.Set(field::dXdwpos, float(range(-50, 70)));
    o.Set(field::dYdwpos, float(range(-50, 55)));
    int left = range(-8, 30), top = range(-8, 26);
    o.Set(field::dDrawX1, left);
    o.Set(field::dDrawY1, top);
    // Up to 3 less than the left edge, so empty and inverted frames occur, as do frames reaching
    // past the 36 x 30 picture.
    o.Set(field::dDrawX2, left + range(-3, 45));
    o.Set(field::dDrawY2, top + range(-3, 40));
    o.Set(field::CellWidth, range(-2, 55));
    o.Set(field::CellHeight, range(-2, 45));
    o.Set(field::dBlend, g() % 5 == 0 ? range(-50, 300) : range(0, 100));
    moDraw::SetClip(e, range(-5, 40), range(-5, 30), range(10, 70), range(10, 52));

    const std::vector<uint32_t> before = pixels();
    type.ours(e, 0);
    const std::vector<uint32_t> after = pixels();
    // The blends read what they draw onto, so the second draw must start from the same pixels as
    // the first.
    for (int y = 0, i = 0; y < back.Height(); ++y)
      for (int x = 0; x < back.Width(); ++x) back.SetRawPixel(x, y, before[size_t(i++)]);
    FormerCaptured<Bits>(e, 0, type.blend);
    const std::vector<uint32_t> expected = pixels();
    // Stops at the first difference, or at the size when there is none. Index 130 is reported as
    // pixel 2,2: 130 % 64 and 130 / 64.
    size_t differ = 0;
    while (differ < after.size() && after[differ] == expected[differ]) ++differ;
    ASSERT_EQ(differ, after.size()) << "case " << n << " blend " << int(type.blend) << " pixel "
                                    << differ % 64 << "," << differ / 64;
  }
}

TEST(BlendedSpritesAgainstTheWorkImageRoundTrip, SameBackBufferAt16Bits) {
  Compare<16>(1616, 1500);
}
TEST(BlendedSpritesAgainstTheWorkImageRoundTrip, SameBackBufferAt32Bits) {
  Compare<32>(3232, 1500);
}

}  // namespace
