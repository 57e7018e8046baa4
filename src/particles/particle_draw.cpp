/*
 * Turns one slot of a particle pool into pixels or sprite draws, through a table of routines
 * indexed by style number. MakeParticleDrawer gathers the emitter settings, converted colours and
 * locked target into a ParticleDrawer. For the pixel styles, Draw checks the slot, wraps the
 * particle in a Ctx and hands it to shared figures such as dots, lines and rings, which plot
 * through ParticleCanvas. The sprite styles take just the indices from the drawer, look the
 * emitters up again, write frame, position and angle into the sprite object and run its draw
 * routine. The drawer copies the lock, clip and pixel format, so it has to be made after locking
 * and remade when they change.
 */
#include "particles/particle_draw.h"

#include <algorithm>
#include <cmath>

#include "common/numeric.h"
#include "media/draw/primitives.h"
#include "objects/angles.h"
#include "objects/draw_table.h"
#include "objects/object_record.h"
#include "particles/emission.h"
#include "particles/emitter.h"
#include "particles/heading.h"
#include "particles/particle_canvas.h"

namespace {

using namespace field;

// A colour component: computed in floating point, truncated, its low 8 bits used.
uint32_t Component(double v) { return uint32_t(TruncToInt(v)) & 0xFF; }
// Packs red into the low byte, then green, then blue: (255, 128, 0) gives 0x0080FF. Components
// wrap instead of saturating, so 260 becomes 4 and -1 becomes 255.
uint32_t Colour(double r, double g, double b) {
  return Component(r) | Component(g) << 8 | Component(b) << 16;
}

// Screen coordinates: far-off points are held where the primitives still clip them away.
int Screen(double v, int32_t offset) {
  // The sum is taken in 64 bits so that adding the offset to a far-off coordinate does not wrap an
  // int. The limit of 2^30 leaves callers room to step a few pixels sideways without overflow.
  int64_t s = TruncToInt64(v) + offset;
  return int(std::clamp<int64_t>(s, -(int64_t(1) << 30), int64_t(1) << 30));
}

// A point of the owner's particle space on the screen.
struct ScreenPoint {
  int x, y;
};

// One particle being drawn by a drawer at one pixel depth.
template <int Bits>
struct Ctx {
  using P = std::conditional_t<Bits == 16, uint16_t, uint32_t>;
  using Ink = typename ParticleCanvas<P>::Ink;
  // Held by reference, so a Ctx must not outlive the drawer it was built from.
  const ParticleDrawer& d;
  ParticleCanvas<P> canvas;
  Particle* p;
  // Indices 0 to n are read: t[0] is the point joined to the particle itself, t[n] the far end of
  // the trail.
  TrailPoint* t;
  int32_t n;  // trail points besides the head

  // Does no checking: the pool must exist and the slot must be in range, which Draw tests before
  // building one.
  Ctx(const ParticleDrawer& d, int32_t slot)
      : d(d),
        canvas{d},
        p(&d.own.pool->Particles[size_t(slot)]),
        t(d.own.pool->Trail(size_t(slot))),
        n(d.own.trail) {}

  Engine& e() const { return *d.e; }
  int X(double px) const { return Screen(px, d.ox); }
  int Y(double py) const { return Screen(py, d.oy); }
  Ink InkOf(uint32_t colour) const { return canvas.InkOf(colour); }
  // The head colour less l life steps: a head red of 255 with a step of 2 gives 155 at life 50.
  uint32_t LifeColour(double l) const {
    return Colour(d.headRed - l * d.lifeRed, d.headGreen - l * d.lifeGreen,
                  d.headBlue - l * d.lifeBlue);
  }
  uint32_t LifeNow() const { return LifeColour(p->life); }
  // Keeps one converted ink in the drawer, keyed by life alone; that is enough because the head
  // colour and life steps stay fixed for a drawer. The returned reference is to that shared ink,
  // so a call for a particle with another life overwrites it.
  const ParticleInk& LifeInkNow() const {
    if (!d.lifeInkKept || d.lifeInkLife != p->life) {
      d.lifeInk = InkOf(LifeNow());
      d.lifeInkLife = p->life;
      d.lifeInkKept = true;
    }
    return d.lifeInk;
  }
  ScreenPoint At(int64_t i) const { return {X(t[i].x), Y(t[i].y)}; }
  ScreenPoint Head() const { return {X(p->x), Y(p->y)}; }
};

// The trail colours of one particle, in drawing order.
struct TrailColour {
  // Chosen once per trail: rising starts at the tail colour, falling at the head colour.
  const TrailInks& inks;
  int next = 0;
  double r = 0, g = 0, b = 0;
  TrailColour(const ParticleDrawer& d, bool rising) : inks(rising ? d.rising : d.falling) {}
  // Each call moves on by one colour, so callers ask exactly once per point or segment. The result
  // may refer to `spare`, which the next call overwrites.
  const ParticleInk& Next(const moDraw::State& s) {
    if (next < TrailInks::kKept) return inks.kept[size_t(next++)];
    // True once, on the 17th call: the accumulators are loaded with the values left after the 16
    // kept colours, and later calls step them on from there.
    if (next++ == TrailInks::kKept) r = inks.red, g = inks.green, b = inks.blue;
    spare = ParticleInkOf(s, Colour(r, g, b));
    r += inks.stepRed, g += inks.stepGreen, b += inks.stepBlue;
    return spare;
  }
  ParticleInk spare;
};

// Works out the first kept colours of a trail and where the accumulators then stand.
void FillTrailInks(const moDraw::State& s, TrailInks& t, double r, double g, double b, double sr,
                   double sg, double sb) {
  // Steps are added one at a time, as Next does, so the kept colours and the later ones form one
  // unbroken run. Starting at 0 with a step of 10, the kept reds are 0 to 150 and t.red ends at
  // 160, the 17th value.
  t.stepRed = sr, t.stepGreen = sg, t.stepBlue = sb;
  for (ParticleInk& k : t.kept) {
    k = ParticleInkOf(s, Colour(r, g, b));
    r += sr, g += sg, b += sb;
  }
  t.red = r, t.green = g, t.blue = b;
}

enum class Pen { Put, Add };

// Both pens test the clip and the lock for each pixel, so callers may pass points outside the
// target.
template <int Bits>
void Pixel(const Ctx<Bits>& c, Pen pen, int x, int y, const typename Ctx<Bits>::Ink& k) {
  if (pen == Pen::Add)
    c.canvas.Add(x, y, k);
  else
    c.canvas.Put(x, y, k);
}

// The plus in the general order (right, left, below, above, centre) or in the cross
// styles' order (left, right, above, below, centre).
template <int Bits>
void Plus(const Ctx<Bits>& c, Pen pen, int x, int y, uint32_t colour, bool crossOrder) {
  // Converted once for the five pixels. They are all different, so the additive pen adds to each
  // just once.
  const auto k = c.InkOf(colour);
  if (crossOrder) {
    Pixel(c, pen, x - 1, y, k);
    Pixel(c, pen, x + 1, y, k);
    Pixel(c, pen, x, y - 1, k);
    Pixel(c, pen, x, y + 1, k);
  } else {
    Pixel(c, pen, x + 1, y, k);
    Pixel(c, pen, x - 1, y, k);
    Pixel(c, pen, x, y + 1, k);
    Pixel(c, pen, x, y - 1, k);
  }
  Pixel(c, pen, x, y, k);
}

// A line between two screen points, or five of them with the plus-shaped brush.
// Inlined with its lines into the trail code: the short segments trails are made of cost
// little more than their pixels.
template <int Bits>
[[gnu::always_inline]] inline void Stroke(const Ctx<Bits>& c, bool add, bool brush, ScreenPoint a,
                                          ScreenPoint b, const ParticleInk& k) {
  // Shifts both ends by the same amount, so each brush line is a parallel copy of the centre line.
  auto one = [&](int dx, int dy) __attribute__((always_inline)) {
    if (add)
      c.canvas.template Line<true>(a.x + dx, a.y + dy, b.x + dx, b.y + dy, k);
    else
      c.canvas.template Line<false>(a.x + dx, a.y + dy, b.x + dx, b.y + dy, k);
  };
  // The five lines overlap, and with `add` a shared pixel is brightened once per line: inside a
  // horizontal stroke the left, right and centre copies each add to it.
  if (brush) {
    one(-1, 0);
    one(1, 0);
    one(0, -1);
    one(0, 1);
  }
  one(0, 0);
}

// Trail dots: alive, the points from `from` down to 0 rising, then the particle (or the plus
// at it); dying, the shrinking dots.
template <int Bits>
void TrailDots(const Ctx<Bits>& c, Pen pen, int32_t from, int headFigure /*0 pixel, 1 plus*/) {
  TrailColour tc(c.d, true);
  const Particle& p = *c.p;
  if (p.life > 0) {
    // The colours start at the tail colour on the first dot drawn, even when `from` is less than
    // n. A negative `from` draws no trail dots.
    for (int32_t i = from; i >= 0; --i)
      Pixel(c, pen, c.X(c.t[i].x), c.Y(c.t[i].y), tc.Next(c.e().draw));
    if (headFigure == 1)
      Plus(c, pen, c.X(p.x), c.Y(p.y), c.d.head, false);
    else
      Pixel(c, pen, c.X(p.x), c.Y(p.y), c.d.headInk);
  } else {
    // Draws -life dots from the far end, at most n + 1. With n = 8 and life = -3 the bound is 5,
    // so points 8, 7 and 6 are drawn; at life 0 nothing is. The 64-bit sum keeps a very negative
    // life from overflowing.
    for (int64_t i = c.n; i >= 0 && i > int64_t(p.life) + c.n; --i)
      Pixel(c, pen, c.X(c.t[i].x), c.Y(c.t[i].y), tc.Next(c.e().draw));
  }
}

// Trail lines: alive, segments min(life, n) down to 1 and the head line; dying, the shrinking
// lines. `lifeColour` draws them all in the life colour (of emMaxLife while dying). Each point
// is placed on the screen once, for the two segments that meet there.
template <int Bits>
void TrailLines(const Ctx<Bits>& c, bool add, bool brush, bool lifeColour) {
  TrailColour tc(c.d, true);
  const Particle& p = *c.p;
  // Converted once for the whole trail; without `lifeColour` it is an unused blank.
  const ParticleInk one =
      lifeColour ? c.InkOf(c.LifeColour(p.life > 0 ? p.life : c.d.maxLife)) : ParticleInk{};
  auto colour = [&]() -> const ParticleInk& { return lifeColour ? one : tc.Next(c.e().draw); };
  // Segment i joins t[i] to t[i - 1], so `to` must be at least 1. An empty range returns before
  // any point is read.
  auto segments = [&](int64_t from, int64_t to) {  // segments from down to `to`
    if (from < to) return;
    ScreenPoint b = c.At(from);
    for (int64_t i = from; i >= to; --i) {
      ScreenPoint a = c.At(i - 1);
      // colour() is called once per segment, so the five lines of a brushed stroke share one
      // colour.
      Stroke(c, add, brush, a, b, colour());
      b = a;
    }
  };
  if (p.life > 0) {
    // A life below n shortens the trail: life 3 with n = 8 draws segments 3, 2 and 1, then the
    // head line.
    segments(std::min(p.life, c.n), 1);
    Stroke(c, add, brush, c.Head(), c.At(0), lifeColour ? one : c.d.headInk);
  } else {
    // Joins the same points that TrailDots plots while dying: with n = 8 and life = -3 it draws
    // segments 8 and 7, linking points 8, 7 and 6. At life 0 or -1 there is no pair to join and
    // the range is empty. The floor of 1 stops segment 0 from reading t[-1].
    segments(c.n, std::max<int64_t>(1, int64_t(p.life) + c.n + 2));
  }
}

// Head lines: alive, the head line in the head colour; then, alive or dying, segments 1 to
// n - 1 falling from the head.
template <int Bits>
void HeadLines(const Ctx<Bits>& c, bool brush) {
  const Particle& p = *c.p;
  if (p.life > 0) Stroke(c, false, brush, c.Head(), c.At(0), c.d.headInk);
  // The falling colours begin with the head colour itself, so segment 1 has the same colour as the
  // head line.
  TrailColour tc(c.d, false);
  if (c.n < 2) return;
  ScreenPoint a = c.At(0);
  // Stops at n - 1, so point n is not used: n = 5 gives four segments.
  for (int32_t i = 1; i <= c.n - 1; ++i) {
    ScreenPoint b = c.At(i);
    Stroke(c, false, brush, a, b, tc.Next(c.e().draw));
    a = b;
  }
}

// For a fraction from 0 up to but not including 1 this is 0 to k - 1, so Offset(e, 3) - 1 is -1, 0
// or 1.
int Offset(Engine& e, int k) { return TruncToInt(RandomFraction(e) * k); }

// A random walk of five pixels starting on the particle. Each step moves at most one pixel per
// axis, so the last lies within four pixels of the start. The additive pen may hit one pixel more
// than once.
template <int Bits>
void Spark(const Ctx<Bits>& c, Pen pen) {
  Engine& e = c.e();
  const auto col = c.LifeInkNow();
  int x = c.X(c.p->x), y = c.Y(c.p->y);
  Pixel(c, pen, x, y, col);
  // dx and dy are drawn in separate statements, which fixes the order in which the random numbers
  // are used.
  int dx = Offset(e, 3) - 1;
  int dy = Offset(e, 3) - 1;
  for (int k = 0; k < 3; ++k) {
    Pixel(c, pen, x + dx, y + dy, col);
    dx += Offset(e, 3) - 1;
    dy += Offset(e, 3) - 1;
  }
  // The last pixel is plotted after the loop so that no offsets are drawn without being used.
  Pixel(c, pen, x + dx, y + dy, col);
}

// Three loose pixels around the particle, none placed on it deliberately. With `fromLeft` each one
// becomes its left neighbour's colour plus the ink, instead of the plain ink.
template <int Bits>
void Scatter(const Ctx<Bits>& c, bool fromLeft) {
  Engine& e = c.e();
  const auto col = c.LifeInkNow();
  int x = c.X(c.p->x), y = c.Y(c.p->y);
  auto put = [&](int px, int py) {
    if (fromLeft)
      c.canvas.AddFromLeft(px, py, col);
    else
      c.canvas.Put(px, py, col);
  };
  // These two fall -3 to 2 pixels away on each axis; the third, below, stays within -2 to 1.
  for (int k = 0; k < 2; ++k) {
    int dx = Offset(e, 6) - 3;
    int dy = Offset(e, 6) - 3;
    put(x + dx, y + dy);
  }
  int dx = Offset(e, 4) - 2;
  int dy = Offset(e, 4) - 2;
  put(x + dx, y + dy);
}

// Draws a chain of chords whose corners lie on a circle around the owner's origin, with the
// particle's distance from that origin as radius. The origin comes from the owner, the draw offset
// and segment settings from the drawer.
template <int Bits>
void Ring(const Ctx<Bits>& c, bool add) {
  const Particle& p = *c.p;
  const ObjectRecord& own = *c.d.own.rec;
  const AngleState& a = c.e().angles;
  double ox = own.Get(emOriginX), oy = own.Get(emOriginY);
  double r = std::sqrt((ox - p.x) * (ox - p.x) + (oy - p.y) * (oy - p.y));
  int32_t n = c.d.drw->Get(emSegments);
  if (n < 1) return;
  int32_t step = c.d.drw->Get(emSegmentStep);
  int64_t cx = int64_t(own.Get(emOriginX)) + c.d.ox, cy = int64_t(own.Get(emOriginY)) + c.d.oy;
  const auto col = c.LifeInkNow();
  // Unsigned, so that adding the step again and again may wrap without undefined behaviour.
  uint32_t at = uint32_t(TruncToInt(p.angle));
  auto corner = [&](uint32_t ang, int64_t& x, int64_t& y) {
    x = cx + TruncToInt64(SinStep(a, int32_t(ang)) * r);
    y = cy + TruncToInt64(NegCosStep(a, int32_t(ang)) * r);
  };
  int64_t px, py;
  corner(at, px, py);
  // The same limit as in Screen, applied late because the corners are summed in 64 bits.
  auto clampi = [](int64_t v) {
    return int(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
  };
  // Each chord starts where the last one ended. The figure closes only when n steps add up to
  // whole turns.
  for (int32_t k = 0; k < n; ++k) {
    at += uint32_t(step);
    int64_t qx, qy;
    corner(at, qx, qy);
    if (add)
      c.canvas.template Line<true>(clampi(qx), clampi(qy), clampi(px), clampi(py), col);
    else
      c.canvas.template Line<false>(clampi(qx), clampi(qy), clampi(px), clampi(py), col);
    px = qx, py = qy;
  }
}

// The styles by number, for one depth.
template <int Bits, int Style>
void Draw(const ParticleDrawer& d, int32_t slot) {
  // Must come before the Ctx, whose constructor indexes the pool with the slot. An empty drawer
  // converts to false and draws nothing.
  if (!d || slot < 0 || slot >= d.own.capacity) return;
  const Ctx<Bits> c(d, slot);
  const Particle& p = *c.p;
  bool alive = p.life > 0;
  int x = c.X(p.x), y = c.Y(p.y);
  const auto& cv = c.canvas;
  if constexpr (Style == 1) {
    if (alive) cv.Put(x, y, d.headInk);
  } else if constexpr (Style == 2) {
    TrailDots(c, Pen::Put, c.n, 0);
  } else if constexpr (Style == 3) {
    TrailLines(c, false, false, false);
  } else if constexpr (Style == 4) {
    if (alive) Spark(c, Pen::Put);
  } else if constexpr (Style == 5) {
    HeadLines(c, false);
  } else if constexpr (Style == 6) {
    // Takes one random number per living particle and so moves the engine's generator on with each
    // draw.
    if (alive) cv.Put(x, y, c.InkOf(c.e().random.Next() < 0x4000 ? d.tail : d.head));
  } else if constexpr (Style == 7) {
    if (alive) cv.Put(x, y, c.LifeInkNow());
  } else if constexpr (Style == 8) {
    // With `half` set the full trail with a plus at the head is drawn, and dying particles still
    // show; without it a dying particle draws nothing.
    if (d.half)
      TrailDots(c, Pen::Put, c.n, 1);
    else if (alive)
      cv.Put(x, y, d.headInk);
  } else if constexpr (Style == 9) {
    if (!alive) return;
    if (d.half)
      Plus(c, Pen::Put, x, y, c.LifeNow(), true);
    else
      cv.Put(x, y, c.LifeInkNow());
  } else if constexpr (Style == 10) {
    if (alive) Scatter(c, false);
  } else if constexpr (Style == 11) {
    if (alive) Ring(c, false);
  } else if constexpr (Style == 12) {
    TrailLines(c, false, true, false);
  } else if constexpr (Style == 13) {
    HeadLines(c, true);
  } else if constexpr (Style == 14) {
    TrailLines(c, false, false, true);
  } else if constexpr (Style == 15) {
    if (!alive) return;
    // Copied, then stored in a block of two by two pixels with the particle at its top left.
    const auto col = c.LifeInkNow();
    cv.Put(x, y, col);
    cv.Put(x + 1, y, col);
    cv.Put(x, y + 1, col);
    cv.Put(x + 1, y + 1, col);
  } else if constexpr (Style == 20) {
    if (alive) cv.Add(x, y, c.LifeInkNow());
  } else if constexpr (Style == 21) {
    if (alive) cv.AddFromLeft(x, y, c.LifeInkNow());
  } else if constexpr (Style == 22) {
    if (alive) Spark(c, Pen::Add);
  } else if constexpr (Style == 23) {
    // The min limits the trail of a living particle to its life; for a dying one TrailDots ignores
    // this argument and counts from n.
    TrailDots(c, Pen::Add, std::min(p.life, c.n), 1);
  } else if constexpr (Style == 24) {
    if (alive) Plus(c, Pen::Add, x, y, c.LifeNow(), true);
  } else if constexpr (Style == 25) {
    if (alive) Scatter(c, true);
  } else if constexpr (Style == 26) {
    TrailLines(c, true, false, false);
  } else if constexpr (Style == 27) {
    if (alive) Ring(c, true);
  } else if constexpr (Style == 28) {
    TrailLines(c, true, true, false);
  } else if constexpr (Style == 29) {
    TrailLines(c, true, false, true);
  }
}

// Instantiates Draw for each style number at compile time, so the style choice costs nothing per
// particle.
template <int Bits, size_t... K>
void FillPixelStyles(std::array<ParticleDrawRoutine, kParticleDrawStyles>& t,
                     std::index_sequence<K...>) {
  ((t[K] = &Draw<Bits, int(K)>), ...);
}

template <int Bits>
void SetTable(Engine& e) {
  auto& t = e.particles.ParticleDrawTable;
  FillPixelStyles<Bits>(t, std::make_index_sequence<kParticleDrawStyles>{});
  // Draw has no branch for 0 and 16 to 19, so the fill leaves routines there that plot nothing.
  // These assignments must follow the fill or it would overwrite them.
  t[0] = nullptr;
  t[16] = ParticleDrawSprite;
  t[17] = ParticleDrawSpriteTrail;
  t[18] = ParticleDrawSpriteLife;
  t[19] = ParticleDrawSpriteTrailLife;
}

// ---- Sprite particles ----

// A sprite particle is looked up afresh for every draw: the sprite's draw type runs between
// two, and the sprite may even be the emitter itself.
struct SpriteParticle {
  EmitterRef own;
  const ObjectRecord* drw = nullptr;
  Particle* p = nullptr;
  TrailPoint* t = nullptr;
  int32_t n = 0;  // trail points besides the head
};

struct SpriteCtx {
  SpriteParticle c;
  ObjectRecord* s = nullptr;
  int32_t sprite = 0;
};

// Fills `sc` and returns false when either emitter is absent, the slot is out of range or the
// sprite index names no object. After false the context may be partly filled and must not be used.
bool MakeSprite(Engine& e, int32_t owner, int32_t slot, int32_t drawer, SpriteCtx& sc) {
  SpriteParticle& c = sc.c;
  c.own = EmitterAt(e, owner);
  EmitterRef d = EmitterAt(e, drawer);
  if (!c.own || !d || slot < 0 || slot >= c.own.capacity) return false;
  c.drw = d.rec;
  c.p = &c.own.at(slot);
  c.t = c.own.trailOf(slot);
  c.n = c.own.trail;
  sc.sprite = sc.c.drw->Get(emSprite);
  sc.s = e.objects.At(sc.sprite);
  return sc.s && sc.sprite < e.objects.Count();
}

// The sprite's frame for this particle: from its animation-definition object when it names
// one, else its default source rectangle.
void SetFrame(Engine& e, SpriteCtx& sc, bool overLife) {
  // Writes the source cell into the sprite object itself, so it stays in force for the copies
  // drawn after it.
  ObjectRecord& s = *sc.s;
  const Particle& p = *sc.c.p;
  int32_t maxLife = sc.c.own.rec->Get(emMaxLife);
  int32_t animObject = s.Get(SheetAnim);
  const ObjectRecord* a = animObject != 0 ? e.objects.At(animObject) : nullptr;
  if (!a) {
    s.Set(dDrawX1, s.Get(SrcX1));
    s.Set(dDrawY1, s.Get(SrcY1));
    s.Set(dDrawX2, s.Get(SrcX2));
    s.Set(dDrawY2, s.Get(SrcY2));
    return;
  }
  int64_t m1 = int64_t(a->WordAt(kAnimBound0 + 4)) + 1;  // frames of animation 0
  int64_t f;
  if (!overLife) {
    // A dying particle has no positive life, so the owner's maximum life stands in and the frame
    // stays put.
    int64_t l = p.life > 0 ? p.life : maxLife;
    // Each frame lasts cAnimSp + 1 units of life. With cAnimSp = 3 and four frames, life 10 gives
    // 10 / 4 = 2, and life 17 gives 4, which wraps to frame 0.
    int64_t div = int64_t(s.Get(cAnimSp)) + 1;
    f = div != 0 ? l / div : l;
    f = m1 > 0 ? f % m1 : 0;
  } else {
    if (p.life > 0) {
      // The extra 1 keeps the result below the frame count up to maximum life: with four frames
      // and maxLife 99, life 50 gives 2 and life 99 gives 3.96, cut to 3.
      double span = double(maxLife) + 1;
      f = span != 0 ? TruncToInt64(double(m1) / span * p.life) : 0;
    } else {
      f = m1 - 1;
    }
    s.Set(cNowFrm, int16_t(f));
  }
  // The same cell as the sprite's own animation shows for frame f.
  SetSheetCell(s, f);
}

// Draws one copy of the sprite at (px, py). `h` is the heading, `g` the amount of life the spin is
// multiplied by; blend and zoom are ignored unless the drawer's fade settings are on.
void Item(Engine& e, SpriteCtx& sc, double px, double py, int32_t h, double g, double blend,
          double zoom) {
  ObjectRecord& s = *sc.s;
  const ObjectRecord& d = *sc.c.drw;
  s.Set(dXdwpos, static_cast<float>(double(d.Get(emOffsetX)) + px - s.Get(CentOffX)));
  s.Set(dYdwpos, static_cast<float>(double(d.Get(emOffsetY)) + py - s.Get(CentOffY)));
  int32_t flags = d.Get(emSpriteAngle);
  int32_t angle = (flags & 1) ? h : 0;
  // Spin is in hundredths of an angle step per unit of life: emSpin 50 at g = 20 adds 10 steps.
  // With both flag bits set it is added to the heading, otherwise to 0.
  if (flags & 2) angle = int32_t(uint32_t(angle) + uint32_t(TruncToInt(g * d.Get(emSpin) * 0.01)));
  s.Set(dAngle, angle);
  if (d.Get(emBlendFade) != 0) s.Set(dBlend, TruncToInt(blend));
  if (d.Get(emZoomFade) != 0) s.Set(dZoom, static_cast<float>(zoom));
  CallDrawRoutine(e, sc.sprite);
  // The sprite's draw routine may have changed objects, so this tells the running pass to make its
  // ParticleDrawer again.
  ++e.particles.Changes;
}

void SpriteHead(Engine& e, int32_t owner, int32_t slot, int32_t drawer, bool overLife) {
  SpriteCtx sc;
  if (!MakeSprite(e, owner, slot, drawer, sc)) return;
  if (sc.c.p->life <= 0) return;
  SetFrame(e, sc, overLife);
  const ObjectRecord& d = *sc.c.drw;
  Particle p = *sc.c.p;
  // Blend and zoom move away from their head values with life: a head blend of 100 and a step of 2
  // give 60 at life 20.
  Item(e, sc, p.x, p.y, TruncToInt(p.angle), p.life,
       d.Get(emBlendHead) - double(p.life) * d.Get(emBlendLifeStep),
       d.Get(emZoomHead) - double(p.life) * d.Get(emZoomLifeStep));
}

void SpriteTrail(Engine& e, int32_t owner, int32_t slot, int32_t drawer, bool overLife) {
  SpriteCtx sc;
  if (!MakeSprite(e, owner, slot, drawer, sc)) return;
  SetFrame(e, sc, overLife);
  const ObjectRecord& d = *sc.c.drw;
  // The draw routine may change objects but never the pools' sizes: copy what is read.
  Particle p = *sc.c.p;
  const TrailPoint* t = sc.c.t;
  int32_t n = sc.c.n;
  double blend = d.Get(emBlendTail), zoom = d.Get(emZoomTail);
  double blendStep = d.Get(emBlendTrailStep), zoomStep = d.Get(emZoomTrailStep);
  const AngleState& a = e.angles;
  // For a zero offset the fallback is the sprite's current angle, normally the one Item set for
  // the copy before.
  auto heading = [&](double dx, double dy) { return HeadingOf(a, dx, dy, sc.s->Get(dAngle)); };
  if (p.life > 0) {
    // Runs from the far end towards the particle, so nearer copies are drawn later. Each copy is
    // turned towards the next point, t[i - 1].
    for (int32_t i = std::min(p.life, n); i >= 1; --i) {
      Item(e, sc, t[i].x, t[i].y, heading(double(t[i - 1].x) - t[i].x, double(t[i - 1].y) - t[i].y),
           double(p.life) - i - 1, blend, zoom);
      blend += blendStep, zoom += zoomStep;
    }
    // Point 0 has no t[-1] to face, so it is turned towards the particle. It takes the blend and
    // zoom after the last step: a tail blend of 20 with a step of 10 and three earlier copies
    // gives 50.
    Item(e, sc, t[0].x, t[0].y, heading(double(p.x) - t[0].x, double(p.y) - t[0].y),
         double(p.life) - 1, blend, zoom);
    Item(e, sc, p.x, p.y, TruncToInt(p.angle), p.life, d.Get(emBlendHead), d.Get(emZoomHead));
  } else {
    // The same shrinking range as TrailDots, except that point 0 is left out because the heading
    // needs t[i - 1].
    for (int64_t i = n; i >= 1 && i > int64_t(p.life) + n; --i) {
      Item(e, sc, t[i].x, t[i].y, heading(double(t[i - 1].x) - t[i].x, double(t[i - 1].y) - t[i].y),
           double(p.life) - double(i) - 2, blend, zoom);
      blend += blendStep, zoom += zoomStep;
    }
  }
}

}  // namespace

// Passes the indices and not the drawer's pointers, so MakeSprite finds the records as they are
// now.
void ParticleDrawSprite(const ParticleDrawer& d, int32_t slot) {
  SpriteHead(*d.e, d.owner, slot, d.drawer, false);
}
void ParticleDrawSpriteTrail(const ParticleDrawer& d, int32_t slot) {
  SpriteTrail(*d.e, d.owner, slot, d.drawer, false);
}
void ParticleDrawSpriteLife(const ParticleDrawer& d, int32_t slot) {
  SpriteHead(*d.e, d.owner, slot, d.drawer, true);
}
void ParticleDrawSpriteTrailLife(const ParticleDrawer& d, int32_t slot) {
  SpriteTrail(*d.e, d.owner, slot, d.drawer, true);
}

ParticleDrawer MakeParticleDrawer(Engine& e, int32_t owner, int32_t drawer) {
  ParticleDrawer d;
  d.e = &e;
  d.owner = owner;
  d.drawer = drawer;
  d.own = EmitterAt(e, owner);
  EmitterRef dr = EmitterAt(e, drawer);
  // `drw` is still null here, so the result tests as false and Draw rejects it.
  if (!d.own || !dr) return d;
  const ObjectRecord& r = *dr.rec;
  d.drw = dr.rec;
  d.ox = r.Get(emOffsetX);
  d.oy = r.Get(emOffsetY);
  // Life belongs to the pool's owner, whereas the look comes from the drawer `r`.
  d.maxLife = d.own.rec->Get(emMaxLife);
  d.half = e.script.dHalfAB != 0;
  d.headRed = r.Get(emHeadRed), d.headGreen = r.Get(emHeadGreen), d.headBlue = r.Get(emHeadBlue);
  d.tailRed = r.Get(emTailRed), d.tailGreen = r.Get(emTailGreen), d.tailBlue = r.Get(emTailBlue);
  d.lifeRed = r.Get(emLifeStepRed), d.lifeGreen = r.Get(emLifeStepGreen);
  d.lifeBlue = r.Get(emLifeStepBlue);
  d.trailRed = r.Get(emTrailStepRed), d.trailGreen = r.Get(emTrailStepGreen);
  d.trailBlue = r.Get(emTrailStepBlue);
  d.head = Colour(d.headRed, d.headGreen, d.headBlue);
  d.tail = Colour(d.tailRed, d.tailGreen, d.tailBlue);
  d.headInk = ParticleInkOf(e.draw, d.head);
  // Needs the component and step fields set above. The falling run below uses the same steps
  // negated.
  FillTrailInks(e.draw, d.rising, d.tailRed, d.tailGreen, d.tailBlue, d.trailRed, d.trailGreen,
                d.trailBlue);
  FillTrailInks(e.draw, d.falling, d.headRed, d.headGreen, d.headBlue, -d.trailRed, -d.trailGreen,
                -d.trailBlue);
  // The target as the primitives keep it: the clip rectangle inside the locked surface.
  const moDraw::State& s = e.draw;
  // Without a lock `pixels` stays null, and the canvas then draws nothing.
  if (s.LockedPixels) {
    d.pixels = s.LockedPixels;
    // Counted in pixels, since the canvas uses it as an index on a pixel pointer.
    d.pitch = s.LockedPitch;
    // The canvas writes without further bounds checks, so the clip is cut to the surface: a clip
    // from -10 to 700 on a width of 640 becomes 0 to 640, the right edge excluded.
    d.in = {std::max(s.ClipRect.left, 0), std::max(s.ClipRect.top, 0),
            std::min(s.ClipRect.right, s.LockedWidth), std::min(s.ClipRect.bottom, s.LockedHeight)};
  }
  return d;
}

void SetParticleDrawTable16(Engine& e) { SetTable<16>(e); }
void SetParticleDrawTable32(Engine& e) { SetTable<32>(e); }
// Clears the sprite styles too, so one of the two Set functions must run before particles are
// drawn again.
void ClearParticleDrawTable(Engine& e) { e.particles.ParticleDrawTable.fill(nullptr); }
