/*
 * Draws one particle at a time, taking its position and trail from the owner's pool and its
 * colours, offsets and sprite from a drawer emitter, which may be another object. Make checks the
 * indices and joins the two; a figure such as dots, lines, spark or ring then goes to the
 * primitives of one pixel depth. Styles 16 to 19 instead place a sprite object and call its own
 * draw routine, once per particle or trail point. The routines are reached through a table indexed
 * by style, which has to be filled for the right depth first. The order of random draws and the
 * values left in the sprite's record count as results too, because the comparison test checks
 * them.
 */
#include <algorithm>
#include <cmath>

#include "common/numeric.h"
#include "media/draw/primitives.h"
#include "objects/angles.h"
#include "objects/draw_table.h"
#include "objects/object_record.h"
#include "particles/emission.h"
#include "particles/emitter.h"
#include "particles/particle_draw.h"
#include "particles/reference/reference_pass.h"

namespace reference {

// Declared ahead because SetTable takes their addresses, while their definitions need the helpers
// that come after it.
void RefSprite(Engine& e, int32_t owner, int32_t slot, int32_t drawer);
void RefSpriteTrail(Engine& e, int32_t owner, int32_t slot, int32_t drawer);
void RefSpriteLife(Engine& e, int32_t owner, int32_t slot, int32_t drawer);
void RefSpriteTrailLife(Engine& e, int32_t owner, int32_t slot, int32_t drawer);

// One table serves the whole process, not one per Engine: filling it for another depth changes the
// routines for every engine that draws through it.
std::array<DrawRoutine, kParticleDrawStyles>& DrawTable() {
  static std::array<DrawRoutine, kParticleDrawStyles> t{};
  return t;
}

namespace {

using namespace field;

// The primitives of one pixel depth.
template <int Bits>
struct Prim;
// The general template has no body, so any depth other than 16 or 32 fails to compile. Both
// specialisations must offer the same member names, as the figures below are written once for the
// two.
template <>
struct Prim<16> {
  static void Put(Engine& e, int x, int y, uint32_t c) { moDraw::PutPixel16(e, x, y, c); }
  static void Add(Engine& e, int x, int y, uint32_t c) { moDraw::PutPixelAdd16(e, x, y, c); }
  static void FromLeft(Engine& e, int x, int y, uint32_t c) {
    moDraw::PutPixelAddFromLeft16(e, x, y, c);
  }
  static void Line(Engine& e, int x1, int y1, int x2, int y2, uint32_t c) {
    moDraw::DrawLine16(e, x1, y1, x2, y2, c, 1);
  }
  static void LineAdd(Engine& e, int x1, int y1, int x2, int y2, uint32_t c) {
    moDraw::DrawLineAdd16(e, x1, y1, x2, y2, c, 1);
  }
};
template <>
struct Prim<32> {
  static void Put(Engine& e, int x, int y, uint32_t c) { moDraw::PutPixel32(e, x, y, c); }
  static void Add(Engine& e, int x, int y, uint32_t c) { moDraw::PutPixelAdd32(e, x, y, c); }
  static void FromLeft(Engine& e, int x, int y, uint32_t c) {
    moDraw::PutPixelAddFromLeft32(e, x, y, c);
  }
  static void Line(Engine& e, int x1, int y1, int x2, int y2, uint32_t c) {
    moDraw::DrawLine32(e, x1, y1, x2, y2, c, 1);
  }
  static void LineAdd(Engine& e, int x1, int y1, int x2, int y2, uint32_t c) {
    moDraw::DrawLineAdd32(e, x1, y1, x2, y2, c, 1);
  }
};

// A colour component: computed in floating point, truncated, its low 8 bits used.
uint32_t Component(double v) { return uint32_t(TruncToInt(v)) & 0xFF; }
// Red lands in the lowest byte: 255, 128, 0 gives 0x000080FF. Components wrap rather than
// saturate, so 300 becomes 44 and -1 becomes 255.
uint32_t Colour(double r, double g, double b) {
  return Component(r) | Component(g) << 8 | Component(b) << 16;
}

// Screen coordinates: far-off points are held where the primitives still clip them away.
int Screen(double v, int32_t offset) {
  // The position is truncated before the offset is added: -0.7 with offset 5 gives 5, where
  // truncating the sum 4.3 would give 4. The limit of 2^30 leaves room in an int for the few
  // pixels that figures add to x and y.
  int64_t s = TruncToInt64(v) + offset;
  return int(std::clamp<int64_t>(s, -(int64_t(1) << 30), int64_t(1) << 30));
}

// One particle being drawn: its owner's pool and the drawer's settings.
struct Ctx {
  Engine* e = nullptr;
  EmitterRef own;
  const ObjectRecord* drw = nullptr;
  // This and t point into the owner's pool, so a Ctx must not outlive it. t[0] is the point next
  // to the particle and t[n] the farthest, which makes n + 1 points; t[0] is read even when n is
  // 0.
  Particle* p = nullptr;
  TrailPoint* t = nullptr;
  int32_t n = 0;  // trail points besides the head
  int32_t ox = 0, oy = 0;

  int X(double px) const { return Screen(px, ox); }
  int Y(double py) const { return Screen(py, oy); }
  uint32_t Head() const {
    return Colour(drw->Get(emHeadRed), drw->Get(emHeadGreen), drw->Get(emHeadBlue));
  }
  uint32_t Tail() const {
    return Colour(drw->Get(emTailRed), drw->Get(emTailGreen), drw->Get(emTailBlue));
  }
  // At l = 0 this is the head colour, and each unit of life takes one step off it: a head red of
  // 200 with a step of 10 is 150 at life 5.
  uint32_t LifeColour(double l) const {
    return Colour(drw->Get(emHeadRed) - l * drw->Get(emLifeStepRed),
                  drw->Get(emHeadGreen) - l * drw->Get(emLifeStepGreen),
                  drw->Get(emHeadBlue) - l * drw->Get(emLifeStepBlue));
  }
  uint32_t LifeNow() const { return LifeColour(p->life); }
};

bool Make(Engine& e, int32_t owner, int32_t slot, int32_t drawer, Ctx& c) {
  c.e = &e;
  c.own = EmitterAt(e, owner);
  EmitterRef d = EmitterAt(e, drawer);
  // These tests must come before at and trailOf are used. On false c is only partly filled, and
  // callers return without drawing.
  if (!c.own || !d || slot < 0 || slot >= c.own.capacity) return false;
  c.drw = d.rec;
  c.p = &c.own.at(slot);
  c.t = c.own.trailOf(slot);
  c.n = c.own.trail;
  c.ox = d.rec->Get(emOffsetX);
  c.oy = d.rec->Get(emOffsetY);
  return true;
}

// The trail colour: accumulators from the tail (rising) or the head (falling), moved by the
// trail steps after each point or segment.
struct TrailColour {
  double r, g, b, sr, sg, sb;
  // Rising starts at the tail colour and adds the steps; falling starts at the head colour and
  // subtracts them. With a step of 30, a tail red of 20 gives 20, 50, 80 and a head red of 200
  // gives 200, 170, 140.
  TrailColour(const ObjectRecord& d, bool rising) {
    sr = d.Get(emTrailStepRed), sg = d.Get(emTrailStepGreen), sb = d.Get(emTrailStepBlue);
    if (rising) {
      r = d.Get(emTailRed), g = d.Get(emTailGreen), b = d.Get(emTailBlue);
    } else {
      r = d.Get(emHeadRed), g = d.Get(emHeadGreen), b = d.Get(emHeadBlue);
      sr = -sr, sg = -sg, sb = -sb;
    }
  }
  // Returns the present colour and then moves on, so the first call gives the starting colour
  // itself. Call it exactly once per point or segment, or the rest of the trail shifts in colour.
  uint32_t Next() {
    uint32_t c = Colour(r, g, b);
    r += sr, g += sg, b += sb;
    return c;
  }
};

enum class Pen { Put, Add };

template <int Bits>
void Pixel(Engine& e, Pen pen, int x, int y, uint32_t c) {
  if (pen == Pen::Add)
    Prim<Bits>::Add(e, x, y, c);
  else
    Prim<Bits>::Put(e, x, y, c);
}

// The plus in the general order (right, left, below, above, centre) or in the cross
// styles' order (left, right, above, below, centre).
template <int Bits>
void Plus(Engine& e, Pen pen, int x, int y, uint32_t c, bool crossOrder) {
  if (crossOrder) {
    Pixel<Bits>(e, pen, x - 1, y, c);
    Pixel<Bits>(e, pen, x + 1, y, c);
    Pixel<Bits>(e, pen, x, y - 1, c);
    Pixel<Bits>(e, pen, x, y + 1, c);
  } else {
    Pixel<Bits>(e, pen, x + 1, y, c);
    Pixel<Bits>(e, pen, x - 1, y, c);
    Pixel<Bits>(e, pen, x, y + 1, c);
    Pixel<Bits>(e, pen, x, y - 1, c);
  }
  Pixel<Bits>(e, pen, x, y, c);
}

// A line, or five of them with the plus-shaped brush.
template <int Bits>
void Stroke(const Ctx& c, bool add, bool brush, double x1, double y1, double x2, double y2,
            uint32_t colour) {
  // The ends become whole pixels once and the brush shifts those, so its five lines are exact
  // copies one pixel apart. Where they overlap, the additive primitive is applied more than once.
  int ax = c.X(x1), ay = c.Y(y1), bx = c.X(x2), by = c.Y(y2);
  auto one = [&](int dx, int dy) {
    if (add)
      Prim<Bits>::LineAdd(*c.e, ax + dx, ay + dy, bx + dx, by + dy, colour);
    else
      Prim<Bits>::Line(*c.e, ax + dx, ay + dy, bx + dx, by + dy, colour);
  };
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
void TrailDots(const Ctx& c, Pen pen, int32_t from, int headFigure /*0 pixel, 1 plus*/) {
  TrailColour tc(*c.drw, true);
  const Particle& p = *c.p;
  if (p.life > 0) {
    // Styles that pass n as `from` draw all n + 1 points whatever the particle's life, so the
    // points of a young particle must already hold usable positions.
    for (int32_t i = from; i >= 0; --i)
      Pixel<Bits>(*c.e, pen, c.X(c.t[i].x), c.Y(c.t[i].y), tc.Next());
    if (headFigure == 1)
      Plus<Bits>(*c.e, pen, c.X(p.x), c.Y(p.y), c.Head(), false);
    else
      Pixel<Bits>(*c.e, pen, c.X(p.x), c.Y(p.y), c.Head());
  } else {
    // A life of -k draws the k farthest points: with n = 5 and life -2, i must exceed 3, so t[5]
    // and t[4] are drawn. Life 0 draws none, and i >= 0 keeps the index inside the trail when life
    // is below -(n + 1).
    for (int64_t i = c.n; i >= 0 && i > int64_t(p.life) + c.n; --i)
      Pixel<Bits>(*c.e, pen, c.X(c.t[i].x), c.Y(c.t[i].y), tc.Next());
  }
}

// Trail lines: alive, segments min(life, n) down to 1 and the head line; dying, the shrinking
// lines. `lifeColour` draws them all in the life colour (of emMaxLife while dying).
template <int Bits>
void TrailLines(const Ctx& c, bool add, bool brush, bool lifeColour) {
  TrailColour tc(*c.drw, true);
  const Particle& p = *c.p;
  // While dying, life is no longer an age, so the colour is held at that of the owner's full life.
  // The maximum comes from the owner, the colours from the drawer.
  uint32_t one = lifeColour ? c.LifeColour(p.life > 0 ? p.life : c.own.rec->Get(emMaxLife)) : 0;
  auto colour = [&] { return lifeColour ? one : tc.Next(); };
  if (p.life > 0) {
    // A particle of life 3 with n = 6 draws only segments 3, 2 and 1, so a young one has no more
    // segments than its life. The first still takes the tail colour.
    for (int32_t i = std::min(p.life, c.n); i >= 1; --i)
      Stroke<Bits>(c, add, brush, c.t[i - 1].x, c.t[i - 1].y, c.t[i].x, c.t[i].y, colour());
    Stroke<Bits>(c, add, brush, p.x, p.y, c.t[0].x, c.t[0].y, lifeColour ? one : c.Head());
  } else {
    // One fewer than the dots at the same life, as a segment needs two points: with n = 5 and life
    // -2 only segment 5 is drawn, and with life -1 none.
    for (int64_t i = c.n; i >= 1 && i > int64_t(p.life) + c.n + 1; --i)
      Stroke<Bits>(c, add, brush, c.t[i - 1].x, c.t[i - 1].y, c.t[i].x, c.t[i].y, colour());
  }
}

// Head lines: alive, the head line in the head colour; then, alive or dying, segments 1 to
// n - 1 falling from the head.
template <int Bits>
void HeadLines(const Ctx& c, bool brush) {
  const Particle& p = *c.p;
  if (p.life > 0) Stroke<Bits>(c, false, brush, p.x, p.y, c.t[0].x, c.t[0].y, c.Head());
  TrailColour tc(*c.drw, false);
  // The segments do not shorten with life, so a dying particle keeps its whole trail here. With n
  // = 4 they are 1, 2 and 3, and t[4] is not used. The first has the same colour as the head line.
  for (int32_t i = 1; i <= c.n - 1; ++i)
    Stroke<Bits>(c, false, brush, c.t[i - 1].x, c.t[i - 1].y, c.t[i].x, c.t[i].y, tc.Next());
}

// For a fraction from 0 up to but not including 1, the result is 0 to k - 1.
int Offset(Engine& e, int k) { return TruncToInt(RandomFraction(e) * k); }

template <int Bits>
void Spark(const Ctx& c, Pen pen) {
  Engine& e = *c.e;
  uint32_t col = c.LifeNow();
  int x = c.X(c.p->x), y = c.Y(c.p->y);
  Pixel<Bits>(e, pen, x, y, col);
  // dx and dy are drawn in separate statements to fix which takes the first random value. As two
  // arguments of one call their order would be left to the compiler, and the random sequence could
  // differ.
  int dx = Offset(e, 3) - 1;
  int dy = Offset(e, 3) - 1;
  // A short random walk: each step moves by -1 to 1 on both axes and adds to the last. With the
  // centre and the final pixel that makes five pixels and eight random offsets.
  for (int k = 0; k < 3; ++k) {
    Pixel<Bits>(e, pen, x + dx, y + dy, col);
    dx += Offset(e, 3) - 1;
    dy += Offset(e, 3) - 1;
  }
  Pixel<Bits>(e, pen, x + dx, y + dy, col);
}

template <int Bits>
void Scatter(const Ctx& c, bool fromLeft) {
  Engine& e = *c.e;
  uint32_t col = c.LifeNow();
  int x = c.X(c.p->x), y = c.Y(c.p->y);
  auto put = [&](int px, int py) {
    if (fromLeft)
      Prim<Bits>::FromLeft(e, px, py, col);
    else
      Prim<Bits>::Put(e, px, py, col);
  };
  // Unlike the spark's walk, each pixel is placed from the centre anew: two at offsets of -3 to 2,
  // then one closer in at -2 to 1. The centre itself is not drawn specially.
  for (int k = 0; k < 2; ++k) {
    int dx = Offset(e, 6) - 3;
    int dy = Offset(e, 6) - 3;
    put(x + dx, y + dy);
  }
  int dx = Offset(e, 4) - 2;
  int dy = Offset(e, 4) - 2;
  put(x + dx, y + dy);
}

template <int Bits>
void Ring(const Ctx& c, bool add) {
  const Particle& p = *c.p;
  const ObjectRecord& own = *c.own.rec;
  const AngleState& a = c.e->angles;
  double ox = own.Get(emOriginX), oy = own.Get(emOriginY);
  // The ring is centred on the owner's origin and passes through the particle's distance from it.
  // The drawer's offset is left out here and added only to the centre, as it moves the picture and
  // not the radius.
  double r = std::sqrt((ox - p.x) * (ox - p.x) + (oy - p.y) * (oy - p.y));
  int32_t n = c.drw->Get(emSegments);
  if (n < 1) return;
  int32_t step = c.drw->Get(emSegmentStep);
  int64_t cx = int64_t(own.Get(emOriginX)) + c.ox, cy = int64_t(own.Get(emOriginY)) + c.oy;
  uint32_t col = c.LifeNow();
  // Unsigned, so that adding the step over and over wraps around instead of overflowing a signed
  // int.
  uint32_t at = uint32_t(TruncToInt(p.angle));
  auto corner = [&](uint32_t ang, int64_t& x, int64_t& y) {
    x = cx + TruncToInt64(SinStep(a, int32_t(ang)) * r);
    y = cy + TruncToInt64(NegCosStep(a, int32_t(ang)) * r);
  };
  int64_t px, py;
  corner(at, px, py);
  auto clampi = [](int64_t v) {
    return int(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
  };
  // Each pass joins the new corner to the previous one, giving n chords. Nothing closes the ring:
  // it meets its start only if n steps add up to whole turns.
  for (int32_t k = 0; k < n; ++k) {
    at += uint32_t(step);
    int64_t qx, qy;
    corner(at, qx, qy);
    if (add)
      Prim<Bits>::LineAdd(*c.e, clampi(qx), clampi(qy), clampi(px), clampi(py), col);
    else
      Prim<Bits>::Line(*c.e, clampi(qx), clampi(qy), clampi(px), clampi(py), col);
    px = qx, py = qy;
  }
}

// The styles by number, for one depth.
template <int Bits, int Style>
void Draw(Engine& e, int32_t owner, int32_t slot, int32_t drawer) {
  Ctx c;
  if (!Make(e, owner, slot, drawer, c)) return;
  const Particle& p = *c.p;
  bool alive = p.life > 0;
  int x = c.X(p.x), y = c.Y(p.y);
  bool half = e.script.dHalfAB != 0;
  // The style is a template argument, so each routine contains just its own branch. Styles 0 and
  // 16 to 19 have none and would draw nothing; SetTable replaces those entries.
  if constexpr (Style == 1) {
    if (alive) Prim<Bits>::Put(e, x, y, c.Head());
  } else if constexpr (Style == 2) {
    TrailDots<Bits>(c, Pen::Put, c.n, 0);
  } else if constexpr (Style == 3) {
    TrailLines<Bits>(c, false, false, false);
  } else if constexpr (Style == 4) {
    if (alive) Spark<Bits>(c, Pen::Put);
  } else if constexpr (Style == 5) {
    HeadLines<Bits>(c, false);
  } else if constexpr (Style == 6) {
    // The random value is taken only for a living particle. Drawing it for dead ones too would
    // shift every later random result.
    if (alive) Prim<Bits>::Put(e, x, y, e.random.Next() < 0x4000 ? c.Tail() : c.Head());
  } else if constexpr (Style == 7) {
    if (alive) Prim<Bits>::Put(e, x, y, c.LifeNow());
  } else if constexpr (Style == 8) {
    // The trail and plus appear only while dHalfAB is set; otherwise a living particle is a single
    // pixel and a dying one is not drawn.
    if (half)
      TrailDots<Bits>(c, Pen::Put, c.n, 1);
    else if (alive)
      Prim<Bits>::Put(e, x, y, c.Head());
  } else if constexpr (Style == 9) {
    if (!alive) return;
    if (half)
      Plus<Bits>(e, Pen::Put, x, y, c.LifeNow(), true);
    else
      Prim<Bits>::Put(e, x, y, c.LifeNow());
  } else if constexpr (Style == 10) {
    if (alive) Scatter<Bits>(c, false);
  } else if constexpr (Style == 11) {
    if (alive) Ring<Bits>(c, false);
  } else if constexpr (Style == 12) {
    TrailLines<Bits>(c, false, true, false);
  } else if constexpr (Style == 13) {
    HeadLines<Bits>(c, true);
  } else if constexpr (Style == 14) {
    TrailLines<Bits>(c, false, false, true);
  } else if constexpr (Style == 15) {
    if (!alive) return;
    uint32_t col = c.LifeNow();
    Prim<Bits>::Put(e, x, y, col);
    Prim<Bits>::Put(e, x + 1, y, col);
    Prim<Bits>::Put(e, x, y + 1, col);
    Prim<Bits>::Put(e, x + 1, y + 1, col);
  } else if constexpr (Style == 20) {
    if (alive) Prim<Bits>::Add(e, x, y, c.LifeNow());
  } else if constexpr (Style == 21) {
    if (alive) Prim<Bits>::FromLeft(e, x, y, c.LifeNow());
  } else if constexpr (Style == 22) {
    if (alive) Spark<Bits>(c, Pen::Add);
  } else if constexpr (Style == 23) {
    // For a dying particle this minimum is zero or negative, but TrailDots does not use it then.
    // For a young one fewer dots are drawn, still starting at the tail colour, so the last dot
    // stops short of the usual end colour.
    TrailDots<Bits>(c, Pen::Add, std::min(p.life, c.n), 1);
  } else if constexpr (Style == 24) {
    if (alive) Plus<Bits>(e, Pen::Add, x, y, c.LifeNow(), true);
  } else if constexpr (Style == 25) {
    if (alive) Scatter<Bits>(c, true);
  } else if constexpr (Style == 26) {
    TrailLines<Bits>(c, true, false, false);
  } else if constexpr (Style == 27) {
    if (alive) Ring<Bits>(c, true);
  } else if constexpr (Style == 28) {
    TrailLines<Bits>(c, true, true, false);
  } else if constexpr (Style == 29) {
    TrailLines<Bits>(c, true, false, true);
  }
}

// Entry K receives the routine compiled for style K, for every index of the table, so style
// numbers and table positions cannot drift apart.
template <int Bits, size_t... K>
void FillPixelStyles(std::array<DrawRoutine, kParticleDrawStyles>& t, std::index_sequence<K...>) {
  ((t[K] = &Draw<Bits, int(K)>), ...);
}

template <int Bits>
void SetTable(Engine&) {
  auto& t = DrawTable();
  FillPixelStyles<Bits>(t, std::make_index_sequence<kParticleDrawStyles>{});
  // These entries must be written after the fill, which would overwrite them. Style 0 stays null,
  // so a caller has to test the entry before calling it. The sprite routines are the same at both
  // depths.
  t[0] = nullptr;
  t[16] = RefSprite;
  t[17] = RefSpriteTrail;
  t[18] = RefSpriteLife;
  t[19] = RefSpriteTrailLife;
}

// ---- Sprite particles ----

struct SpriteCtx {
  Ctx c;
  ObjectRecord* s = nullptr;
  int32_t sprite = 0;
};

bool MakeSprite(Engine& e, int32_t owner, int32_t slot, int32_t drawer, SpriteCtx& sc) {
  if (!Make(e, owner, slot, drawer, sc.c)) return false;
  sc.sprite = sc.c.drw->Get(emSprite);
  sc.s = e.objects.At(sc.sprite);
  // Finding a record is not enough: the number must also be below Count. Callers touch the sprite
  // only after this has returned true.
  return sc.s && sc.sprite < e.objects.Count();
}

// The sprite's frame for this particle: from its animation-definition object when it names
// one, else its default source rectangle.
void SetFrame(Engine& e, SpriteCtx& sc, bool overLife) {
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
  // The stored word is the number of the last frame, so one more gives the count.
  int64_t m1 = int64_t(a->WordAt(kAnimBound0 + 4)) + 1;  // frames of animation 0
  int64_t f;
  if (!overLife) {
    int64_t l = p.life > 0 ? p.life : maxLife;
    int64_t div = int64_t(s.Get(cAnimSp)) + 1;
    // The frame advances every cAnimSp + 1 units of life and starts over after the last: with
    // cAnimSp 2 and 4 frames, life 7 shows frame 2 and life 13 frame 0. A dying particle is held
    // at the frame of its full life. A divisor or frame count of zero is handled apart to avoid
    // dividing by it.
    f = div != 0 ? l / div : l;
    f = m1 > 0 ? f % m1 : 0;
  } else {
    if (p.life > 0) {
      double span = double(maxLife) + 1;
      // Spreads the animation once over the life: with 4 frames and a maximum life of 7, life 1
      // gives 0, life 2 gives 1 and life 7 gives 3. The extra 1 in the span keeps full life on the
      // last frame, where dying particles stay.
      f = span != 0 ? TruncToInt64(double(m1) / span * p.life) : 0;
    } else {
      f = m1 - 1;
    }
    s.Set(cNowFrm, int16_t(f));
  }
  // The same cell as the sprite's own animation shows for frame f.
  SetSheetCell(s, f);
}

// Writes place, angle and optional fades into the shared sprite record, then has it drawn. Nothing
// is put back, so the values of the last call remain in the sprite.
void Item(Engine& e, SpriteCtx& sc, double px, double py, int32_t h, double g, double blend,
          double zoom) {
  ObjectRecord& s = *sc.s;
  const ObjectRecord& d = *sc.c.drw;
  s.Set(dXdwpos, static_cast<float>(double(d.Get(emOffsetX)) + px - s.Get(CentOffX)));
  s.Set(dYdwpos, static_cast<float>(double(d.Get(emOffsetY)) + py - s.Get(CentOffY)));
  int32_t flags = d.Get(emSpriteAngle);
  int32_t angle = (flags & 1) ? h : 0;
  // Bit 1 takes the heading h and bit 2 adds the spin, so 3 gives both. With g = 50 and emSpin =
  // 300 the spin adds 150. The unsigned sum wraps instead of overflowing.
  if (flags & 2) angle = int32_t(uint32_t(angle) + uint32_t(TruncToInt(g * d.Get(emSpin) * 0.01)));
  s.Set(dAngle, angle);
  // With a fade switched off the sprite's own blend or zoom is left as it was, and the value
  // passed in is ignored.
  if (d.Get(emBlendFade) != 0) s.Set(dBlend, TruncToInt(blend));
  if (d.Get(emZoomFade) != 0) s.Set(dZoom, static_cast<float>(zoom));
  CallDrawRoutine(e, sc.sprite);
}

void SpriteHead(Engine& e, int32_t owner, int32_t slot, int32_t drawer, bool overLife) {
  SpriteCtx sc;
  if (!MakeSprite(e, owner, slot, drawer, sc)) return;
  // Tested before SetFrame, so a dying particle leaves the sprite's record untouched.
  if (sc.c.p->life <= 0) return;
  SetFrame(e, sc, overLife);
  const ObjectRecord& d = *sc.c.drw;
  Particle p = *sc.c.p;
  Item(e, sc, p.x, p.y, TruncToInt(p.angle), p.life,
       d.Get(emBlendHead) - double(p.life) * d.Get(emBlendLifeStep),
       d.Get(emZoomHead) - double(p.life) * d.Get(emZoomLifeStep));
}

void SpriteTrail(Engine& e, int32_t owner, int32_t slot, int32_t drawer, bool overLife) {
  SpriteCtx sc;
  if (!MakeSprite(e, owner, slot, drawer, sc)) return;
  // Runs for dying particles as well, even if no trail item follows, so the sprite's frame fields
  // can change without anything being drawn.
  SetFrame(e, sc, overLife);
  const ObjectRecord& d = *sc.c.drw;
  // The draw routine may change objects but never the pools' sizes: copy what is read.
  Particle p = *sc.c.p;
  const TrailPoint* t = sc.c.t;
  int32_t n = sc.c.n;
  double blend = d.Get(emBlendTail), zoom = d.Get(emZoomTail);
  double blendStep = d.Get(emBlendTrailStep), zoomStep = d.Get(emZoomTrailStep);
  const AngleState& a = e.angles;
  auto heading = [&](double dx, double dy) {
    // The present dAngle is handed over as the default, and it is read at each call: after the
    // first item it is the angle that Item has just written, not the one the sprite began with.
    return AngleOfOrDefault(a, dx, dy, sc.s->Get(dAngle));
  };
  if (p.life > 0) {
    for (int32_t i = std::min(p.life, n); i >= 1; --i) {
      // Each point faces the next one toward the head and spins by an earlier life: at life 10
      // with n = 3, points 3, 2 and 1 get 6, 7 and 8, t[0] gets 9 and the head 10.
      Item(e, sc, t[i].x, t[i].y, heading(double(t[i - 1].x) - t[i].x, double(t[i - 1].y) - t[i].y),
           double(p.life) - i - 1, blend, zoom);
      blend += blendStep, zoom += zoomStep;
    }
    // Handled outside the loop because its neighbour is the particle itself; t[i - 1] would lie
    // before the trail.
    Item(e, sc, t[0].x, t[0].y, heading(double(p.x) - t[0].x, double(p.y) - t[0].y),
         double(p.life) - 1, blend, zoom);
    Item(e, sc, p.x, p.y, TruncToInt(p.angle), p.life, d.Get(emBlendHead), d.Get(emZoomHead));
  } else {
    // A life of -k draws the k farthest points, at most n of them: with n = 5 and life -2 these
    // are t[5] and t[4]. Unlike the dying dots, t[0] is not drawn.
    for (int64_t i = n; i >= 1 && i > int64_t(p.life) + n; --i) {
      Item(e, sc, t[i].x, t[i].y, heading(double(t[i - 1].x) - t[i].x, double(t[i - 1].y) - t[i].y),
           double(p.life) - double(i) - 2, blend, zoom);
      blend += blendStep, zoom += zoomStep;
    }
  }
}

}  // namespace

// The last argument chooses how SetFrame picks the frame: false repeats the animation at the
// sprite's speed, true spreads it once over the particle's life.
void RefSprite(Engine& e, int32_t owner, int32_t slot, int32_t drawer) {
  SpriteHead(e, owner, slot, drawer, false);
}
void RefSpriteTrail(Engine& e, int32_t owner, int32_t slot, int32_t drawer) {
  SpriteTrail(e, owner, slot, drawer, false);
}
void RefSpriteLife(Engine& e, int32_t owner, int32_t slot, int32_t drawer) {
  SpriteHead(e, owner, slot, drawer, true);
}
void RefSpriteTrailLife(Engine& e, int32_t owner, int32_t slot, int32_t drawer) {
  SpriteTrail(e, owner, slot, drawer, true);
}

// The engine passed in is not consulted, so the caller must pick the function that matches the
// depth of its surface.
void RefSetDrawTable16(Engine& e) { SetTable<16>(e); }
void RefSetDrawTable32(Engine& e) { SetTable<32>(e); }
// Leaves every style null, so one of the two setters has to run again before anything is drawn
// through the table.
void RefClearDrawTable(Engine&) { DrawTable().fill(nullptr); }

}  // namespace reference
