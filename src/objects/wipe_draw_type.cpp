#include <algorithm>
#include <cstdint>

#include "common/numeric.h"
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "objects/draw_frame.h"
#include "objects/draw_types.h"

namespace {

// Division rounding toward minus infinity and toward plus infinity (d != 0).
int64_t FloorDiv(int64_t n, int64_t d) {
  int64_t q = n / d;
  return (n % d != 0 && ((n < 0) != (d < 0))) ? q - 1 : q;
}
int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }

// Everything the wipe reads, widened to 64 bits so that no sum of record fields overflows.
struct Wipe {
  Engine* e;
  int image;
  int64_t X, Y;                // draw position
  int64_t x1, y1, x2, y2;      // frame rectangle
  int64_t w, h;                // cell size
  int64_t p, L, G;             // progress, band size, band delay
  int64_t pictureW, pictureH;  // the image's size: bands wholly outside it draw nothing

  void Blit(int64_t x, int64_t y, int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    moDraw::BlitSurface(*e, e->draw.BackSurface, x, y, moDraw::ObjectSurface(*e, image), left, top,
                        right, bottom, true);
  }
  void Whole() const { Blit(X, Y, x1, y1, x2, y2); }
};

// The proportional half-sizes of modes 0 and 1: the longer side moves by p, the other keeps
// the cell's aspect. False for a cell with a half-size of 0, which has no proportion.
bool HalfSizes(const Wipe& v, int64_t& s, int64_t& t) {
  int64_t hw = v.w >> 1, hh = v.h >> 1;
  if (hw == 0 || hh == 0) return false;
  if (v.w > v.h) {
    s = std::min(v.p, hw);
    t = TruncToInt(double(hh) / double(hw) * double(s));
  } else {
    t = std::min(v.p, hh);
    s = TruncToInt(double(hw) / double(hh) * double(t));
  }
  return true;
}

// The band layout along one axis: origin and extent of the frame, and the picture's extent.
struct Axis {
  int64_t origin, size, picture;
};

// Whether the whole frame is shown at once; L must not be 0.
bool BandsDone(const Wipe& v, const Axis& a) { return v.p > v.L + (a.size / v.L) * v.G; }

// The visible part of band k: at most L, less by the band's delay.
int64_t Visible(const Wipe& v, int64_t k) { return std::min(v.L, v.p - k * v.G); }

// The bands k in [first, end) that may draw anything, for bands starting at a = k L from
// the frame's near edge (forward) or ending at e = size - k L (backward). Bands outside the
// picture or past the delay are passed over arithmetically; the bounds are one band generous.
void BandRange(const Wipe& v, const Axis& a, bool forward, int64_t& first, int64_t& end) {
  end = CeilDiv(a.size, v.L);
  if (forward) {
    first = FloorDiv(-a.origin - v.L, v.L);
    end = std::min(end, FloorDiv(a.picture - a.origin, v.L) + 1);
  } else {
    first = FloorDiv(a.size - a.picture + a.origin - v.L, v.L);
    end = std::min(end, FloorDiv(a.size + a.origin, v.L) + 1);
  }
  if (v.G > 0) end = std::min(end, FloorDiv(v.p, v.G) + 1);
  first = std::max<int64_t>(first, 0);
}

// Bands from the near edge, each revealed from its near edge on (modes 3 and 4).
void Forward(const Wipe& v, bool vertical) {
  Axis a = vertical ? Axis{v.y1, v.h, v.pictureH} : Axis{v.x1, v.w, v.pictureW};
  if (v.L == 0) return;
  if (BandsDone(v, a)) return v.Whole();
  if (v.L < 0 || a.size <= 0) return;
  int64_t first, end;
  BandRange(v, a, true, first, end);
  int64_t farEdge = vertical ? v.y2 : v.x2;
  for (int64_t k = first; k < end; ++k) {
    int64_t off = k * v.L;
    int64_t stop = std::min(a.origin + off + Visible(v, k), farEdge);
    if (vertical)
      v.Blit(v.X, v.Y + off, v.x1, v.y1 + off, v.x2, stop);
    else
      v.Blit(v.X + off, v.Y, v.x1 + off, v.y1, stop, v.y2);
  }
}

// Bands from the far edge, each revealed from its far edge back (modes 2 and 5).
void Backward(const Wipe& v, bool vertical) {
  Axis a = vertical ? Axis{v.y1, v.h, v.pictureH} : Axis{v.x1, v.w, v.pictureW};
  if (v.L == 0) return;
  if (BandsDone(v, a)) return v.Whole();
  if (v.L < 0) return;
  int64_t first, end;
  BandRange(v, a, false, first, end);
  int64_t dest = vertical ? v.Y : v.X;
  for (int64_t k = first; k < end; ++k) {
    int64_t edge = a.size - k * v.L;
    if (edge <= 0) break;
    int64_t o = Visible(v, k);
    if (o <= 0) continue;
    int64_t from = a.origin + edge - o, to = dest + edge - o;
    if (from < a.origin) {
      from = a.origin;
      to = dest;
    }
    if (vertical)
      v.Blit(v.X, to, v.x1, from, v.x2, v.y1 + edge);
    else
      v.Blit(to, v.Y, from, v.y1, v.x1 + edge, v.y2);
  }
}

}  // namespace

void DrawWipe(Engine& e, int32_t object) {
  ObjectRecord* o = e.objects.At(object);
  if (!o) return;
  Wipe v{};
  v.e = &e;
  v.image = PlainImage(e, *o);
  platform::Surface* picture = moDraw::ObjectSurface(e, v.image);
  if (!v.image || !picture) return;
  SpriteFrame f = FrameOf(*o);
  v.X = f.x;
  v.Y = f.y;
  v.x1 = f.left;
  v.y1 = f.top;
  v.x2 = f.right;
  v.y2 = f.bottom;
  v.w = o->Get(field::CellWidth);
  v.h = o->Get(field::CellHeight);
  v.p = o->Get(field::dDwSize);
  v.L = o->Get(field::dLineIv);
  v.G = o->Get(field::dGapSz);
  v.pictureW = picture->Width();
  v.pictureH = picture->Height();

  int64_t s = 0, t = 0;
  switch (o->Get(field::dDwType)) {
    case 0:  // edges inward
      if (!HalfSizes(v, s, t)) return;
      v.Blit(v.X, v.Y, v.x1, v.y1, v.x1 + s, v.y2);
      v.Blit(v.X, v.Y, v.x1, v.y1, v.x2, v.y1 + t);
      v.Blit(v.X + v.w - s, v.Y, v.x2 - s, v.y1, v.x2, v.y2);
      v.Blit(v.X, v.Y + v.h - t, v.x1, v.y2 - t, v.x2, v.y2);
      return;
    case 1: {  // centre rectangle outward
      if (!HalfSizes(v, s, t)) return;
      int64_t cx = v.w >> 1, cy = v.h >> 1;
      v.Blit(v.X + cx - s, v.Y + cy - t, v.x1 + cx - s, v.y1 + cy - t, v.x1 + cx + s,
             v.y1 + cy + t);
      return;
    }
    case 2:
      return Backward(v, true);
    case 3:
      return Forward(v, true);
    case 4:
      return Forward(v, false);
    case 5:
      return Backward(v, false);
    case 6:  // left and right strips
      s = std::min(v.p, v.w >> 1);
      v.Blit(v.X, v.Y, v.x1, v.y1, v.x1 + s, v.y2);
      v.Blit(v.X + v.w - s, v.Y, v.x2 - s, v.y1, v.x2, v.y2);
      return;
    case 7:  // centre column sideways
      s = std::min(v.p, v.w >> 1);
      v.Blit(v.X + (v.w >> 1) - s, v.Y, v.x1 + (v.w >> 1) - s, v.y1, v.x1 + (v.w >> 1) + s, v.y2);
      return;
    case 8:  // top and bottom strips
      t = std::min(v.p, v.h >> 1);
      v.Blit(v.X, v.Y, v.x1, v.y1, v.x2, v.y1 + t);
      v.Blit(v.X, v.Y + v.h - t, v.x1, v.y2 - t, v.x2, v.y2);
      return;
    case 9:  // centre row up and down
      t = std::min(v.p, v.h >> 1);
      v.Blit(v.X, v.Y + (v.h >> 1) - t, v.x1, v.y1 + (v.h >> 1) - t, v.x2, v.y1 + (v.h >> 1) + t);
      return;
    default:
      return;
  }
}
