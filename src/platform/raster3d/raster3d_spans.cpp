// The span driver: per row, the start values of every attribute from its plane, then chunk
// by chunk the depth test, the texture and colour stages and the write. Attributes step along
// the row by their planes' x slopes in the precision one pixel at a time used (double for
// depth and texture coordinates, float for colours), so every pixel sees the same values.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/raster3d/raster3d_affine.h"
#include "platform/raster3d/raster3d_chunk.h"
#include "platform/raster3d/raster3d_one_colour.h"
#include "platform/raster3d/raster3d_simd.h"

namespace platform::raster {

namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What a constant colour plane gives every pixel: the diffuse factor, and the specular sum.
[[gnu::always_inline]] inline int DiffuseFactor(const Plane& p) {
  return Clamp255(int(float(p.base + 0.5)));
}
[[gnu::always_inline]] inline int SpecularSum(const Plane& p) {
  return std::clamp(int(float(p.base + 0.5)), -256, 256);
}

// Whether two triangles' spans take the same affine pass, as far as the state it is chosen by
// goes (their filters and planes are held to each other where they are joined).
bool SamePass(const SpanTriangle& t, const SpanTriangle& o) {
  return t.textured == o.textured && t.bytes == o.bytes && t.blend == o.blend && t.src == o.src &&
         t.dst == o.dst && t.filter == o.filter && t.affine == o.affine &&
         t.texture.format == o.texture.format && t.texture.pitch == o.texture.pitch &&
         t.texture.height == o.texture.height;
}

// The diffuse and (where it is added) specular colours are the same at every pixel.
bool ConstantColour(const SpanTriangle& t) {
  // Every slope zero (of either sign): no slope has a bit set but the sign's.
  uint64_t bits = 0;
  auto slopes = [&bits](const Plane& p) {
    uint64_t dx, dy;
    std::memcpy(&dx, &p.dx, sizeof dx);
    std::memcpy(&dy, &p.dy, sizeof dy);
    bits |= dx | dy;
  };
  for (int i = 0; i < 4; ++i) slopes(t.d[i]);
  if (t.specular)
    for (int i = 0; i < 3; ++i) slopes(t.s[i]);
  return (bits << 1) == 0;
}

}  // namespace

void FillDepth(float* p, ptrdiff_t n, float value);

namespace {

// Depth test and write of a span at one depth: every pixel passes where no depth of the row
// lies below it, and the row's depths become a plain fill. True when the chunk's mask was
// set (some pixels may have failed).
bool ConstantDepth(float zc, float* zp, int n, float& rowMin, Chunk& k) {
  if (zc <= rowMin) {
    FillDepth(zp, n, zc);
    rowMin = zc;
    return false;
  }
  const __m128 z = _mm_set1_ps(zc);
  int i = 0;
  bool any = false;
  for (; i + 4 <= n; i += 4) {
    const __m128 old = _mm_loadu_ps(zp + i);
    const __m128 pass = _mm_cmple_ps(z, old);
    _mm_storeu_ps(zp + i, _mm_or_ps(_mm_and_ps(pass, z), _mm_andnot_ps(pass, old)));
    const int bits = _mm_movemask_ps(pass);
    for (int j = 0; j < 4; ++j) k.mask[i + j] = bits >> j & 1 ? 0xFF : 0;
    any = any || bits;
  }
  for (; i < n; ++i) {
    const bool pass = zc <= zp[i];
    k.mask[i] = pass ? 0xFF : 0;
    if (pass) zp[i] = zc;
    any = any || pass;
  }
  if (any) rowMin = std::min(rowMin, zc);
  return true;
}

}  // namespace

void FillDepth(float* p, ptrdiff_t n, float value) {
  const __m128 v = _mm_set1_ps(value);
  ptrdiff_t i = 0;
  for (; i + 4 <= n; i += 4) _mm_storeu_ps(p + i, v);
  for (; i < n; ++i) p[i] = value;
}

// At most two triangles are drawn at a time, so the spans of every triangle share one of two
// working sets, zeroed once (the lanes past a span's end are read, never used).
Chunk& WorkingChunk(int slot) {
  static thread_local Chunk chunks[2]{};
  return chunks[slot & 1];
}

namespace {

// A triangle's constant colours as the one pass lays them out (see AffineTriangle): each
// pixel's factors b, g, r, a side by side, the alpha 255 where the texture's alone counts, and
// the specular sums with no alpha.
void LayOutColours(const SpanTriangle& t, AffineTriangle& tri) {
  const uint16_t factors[4] = {uint16_t(DiffuseFactor(t.d[3])), uint16_t(DiffuseFactor(t.d[2])),
                               uint16_t(DiffuseFactor(t.d[1])),
                               uint16_t(t.alphaOnly ? 255 : DiffuseFactor(t.d[0]))};
  const uint16_t sums[4] = {uint16_t(SpecularSum(t.s[2])), uint16_t(SpecularSum(t.s[1])),
                            uint16_t(SpecularSum(t.s[0])), 0};
  auto pixel = [](const uint16_t(&lanes)[4]) {
    return _mm_set1_epi64x(int64_t(uint64_t(lanes[0]) | uint64_t(lanes[1]) << 16 |
                                   uint64_t(lanes[2]) << 32 | uint64_t(lanes[3]) << 48));
  };
  const __m128i colour = pixel(factors), specular = pixel(sums);
  for (int i = 0; i < 32; i += 8) {
    _mm_store_si128(reinterpret_cast<__m128i*>(&tri.colour[0][0] + i), colour);
    _mm_store_si128(reinterpret_cast<__m128i*>(&tri.specular[0][0] + i), specular);
  }
  tri.whiteColour =
      factors[0] == 255 && factors[1] == 255 && factors[2] == 255 && factors[3] == 255;
}

}  // namespace

SpanDrawer::SpanDrawer(const SpanTriangle& t, int slot) : t_(t), chunk_(&WorkingChunk(slot)) {
  Chunk& k = *chunk_;
  k.alphaKeep = t.hasAlpha ? 0xFF000000u : 0;
  std::memset(k.dither, 0, sizeof k.dither);
  constantColour_ = ConstantColour(t);
  affine_ = t.textured ? ChooseAffinePass(t) : nullptr;
  if (!affine_) {
    ChooseStages();
    return;
  }
  // Like the chunk, one set-up for each of the triangles drawn at a time.
  static thread_local AffineTriangle triangles[2];
  affineTriangle_ = &triangles[slot & 1];
  AffineTriangle& tri = *affineTriangle_;
  // The one pass takes constant colours from the set-up, others from the chunk span by span;
  // the stage loops are chosen when a span first needs them.
  tri.constantColour = constantColour_;
  tri.whiteColour = false;
  if (constantColour_) LayOutColours(t, tri);
}

void SpanDrawer::ChooseStages() {
  const SpanTriangle& t = t_;
  Chunk& k = *chunk_;
  stagesChosen_ = true;
  if (t.textured) {
    coords_ = ChooseCoords(t);
    gather_ = ChooseGather(t);
  } else {
    std::fill_n(k.a, kChunk, 255);
    std::fill_n(k.r, kChunk, 255);
    std::fill_n(k.g, kChunk, 255);
    std::fill_n(k.b, kChunk, 255);
  }
  modulate_ = ChooseModulate(t);
  write_ = ChooseWrite(t, false);
  writeMasked_ = ChooseWrite(t, true);
  if (!constantColour_) return;
  // The stage loops read every lane of the constant colours.
  FillColours();
  if (t.textured) return;
  constantSource_ = true;
  modulate_(kChunk, k);
  const int sf = Factor(t.src, k.oa[0], 0);
  const uint16_t channels[3] = {k.ob[0], k.og[0], k.or_[0]};
  for (int i = 0; i < 16; ++i) {
    // (s * sf + 127) / 255, limited to 255 as blends are.
    const int sum = (i & 3) == 3 ? 0 : channels[i & 3] * sf + 127;
    k.oneAdd[i] = uint8_t((i & 3) == 3 ? 0 : std::min(sum / 255, 255));
  }
  write_ = ChooseWriteOne(t, false);
  writeMasked_ = ChooseWriteOne(t, true);
  writeSpan_ = ChooseWriteOneSpan(t);
}

void SpanDrawer::FillColours() {
  // Every pixel's colour is its plane's base: the slopes add nothing.
  Chunk& k = *chunk_;
  const SpanTriangle& t = t_;
  uint16_t* m[4] = {k.ma, k.mr, k.mg, k.mb};
  for (int i = 0; i < 4; ++i) std::fill_n(m[i], kChunk, uint16_t(DiffuseFactor(t.d[i])));
  int16_t* s[3] = {k.sr, k.sg, k.sb};
  for (int i = 0; i < 3; ++i) std::fill_n(s[i], kChunk, int16_t(SpecularSum(t.s[i])));
}

bool SpanDrawer::AffineReady() {
  if (!affineSetUp_) {
    // Set up when a span of the triangle's own first needs it (a quad's halves drawn as one
    // need only the set-up they share).
    affineSetUp_ = true;
    if (!BeginAffineTriangle(t_, *affineTriangle_)) affine_ = nullptr;
  }
  return affine_ != nullptr;
}

bool SpanDrawer::PassesWhole(int64_t y, int64_t from, int64_t to) {
  if (!writeSpan_) return false;
  if (!t_.zTest) return true;
  const double z = t_.z.At(double(from), double(y));
  const float zc = float(z);
  return t_.z.dx == 0 && SameBits(zc, float(z + t_.z.dx)) &&
         t_.rows[y].PassWhole(t_.depth + size_t(y) * t_.depthPitch, t_.depthWidth, int(from),
                              int(to), zc);
}

void SpanDrawer::WriteWhole(int64_t y, int64_t x, int64_t n) {
  chunk_->x = int(x);
  writeSpan_(t_.pixels + ptrdiff_t(y) * t_.pitch + ptrdiff_t(x) * t_.bytes, int(n), *chunk_);
}

bool SpanDrawer::SameAs(const SpanDrawer& other) const {
  const Chunk &k = *chunk_, &o = *other.chunk_;
  if (!constantSource_ || !other.constantSource_ || write_ != other.write_ ||
      writeMasked_ != other.writeMasked_ || writeSpan_ != other.writeSpan_ ||
      t_.zTest != other.t_.zTest || k.oa[0] != o.oa[0] || k.or_[0] != o.or_[0] ||
      k.og[0] != o.og[0] || k.ob[0] != o.ob[0] || std::memcmp(k.oneAdd, o.oneAdd, 16) != 0)
    return false;
  // Level planes of the same base give the same depth at every pixel.
  return !t_.zTest || (t_.z.Level() && other.t_.z.Level() &&
                       std::memcmp(&t_.z.base, &other.t_.z.base, sizeof t_.z.base) == 0);
}

namespace {

// Whether the spans of `t`, whose colours are constant, and those of `o` (a quad's other half)
// may be drawn as one as far as their state goes: the same textured pass, colours as the pass
// takes them (see FillColours; the texture alone gives the alpha where only its alpha counts)
// and one depth both share at every pixel. (Their planes are held to each other by
// BeginJoinedTriangle.)
bool Joinable(const SpanTriangle& t, const SpanTriangle& o) {
  if (!t.affine || !ConstantColour(o) || t.texture.pixels != o.texture.pixels ||
      t.specular != o.specular || t.alphaOnly != o.alphaOnly || t.zTest != o.zTest ||
      t.dither != o.dither || t.pixels != o.pixels || !SamePass(t, o))
    return false;
  for (int i = t.alphaOnly ? 1 : 0; i < 4; ++i)
    if (DiffuseFactor(t.d[i]) != DiffuseFactor(o.d[i])) return false;
  for (int i = 0; i < 3; ++i)
    if (SpecularSum(t.s[i]) != SpecularSum(o.s[i])) return false;
  return !t.zTest ||
         (t.z.Level() && o.z.Level() && std::memcmp(&t.z.base, &o.z.base, sizeof t.z.base) == 0);
}

}  // namespace

bool SpanDrawer::JoinWith(const SpanTriangle& o) {
  const SpanTriangle& t = t_;
  joined_ = nullptr;
  if (!affine_ || !constantColour_ || !Joinable(t, o)) return false;
  static thread_local AffineTriangle joined;
  if (!BeginJoinedTriangle(t, o, joined)) return false;
  joined.constantColour = true;
  LayOutColours(t, joined);
  joined_ = &joined;
  return true;
}

bool SpanDrawer::RowJoined(int64_t y, int64_t from, int64_t split, int64_t to) {
  if (!joined_) return false;
  const SpanTriangle& t = t_;
  const double fy = double(y);
  AffineSpan span;
  // Both triangles' planes are these: the second part's first values are its own.
  if (!BeginJoinedSpan(*joined_, from, y, t.u.At(double(from), fy), t.v.At(double(from), fy),
                       t.u.At(double(split), fy), t.v.At(double(split), fy), int(split - from),
                       int(to - from + 1), span))
    return false;
  span.triangle = joined_;
  Draw(y, from, to, &span);
  return true;
}

namespace {

// The dither thresholds of row y into the chunk, where the target is dithered.
void FillDither(const SpanTriangle& t, int64_t y, Chunk& k) {
  if (!t.dither || t.bytes != 2) return;
  for (int phase = 0; phase < 4; ++phase)
    for (int j = 0; j < 8; ++j) k.dither[phase][j] = kDither4x4[y & 3][(phase + j) & 3];
}

}  // namespace

bool SpanDrawer::DrawJoinedRectangle(const SpanTriangle& t, const SpanTriangle& o, int64_t top,
                                     int64_t bottom, int64_t from, int64_t to) {
  if (!t.textured || !ConstantColour(t) || !Joinable(t, o)) return false;
  const AffinePassFn affine = ChooseAffinePass(t);
  static thread_local AffineTriangle joined;
  // Rows in one pass take their taps from exact planes.
  if (!affine || !BeginJoinedTriangle(t, o, joined) || !joined.u.planeExact || !joined.v.planeExact)
    return false;
  joined.constantColour = true;
  LayOutColours(t, joined);
  Chunk& k = WorkingChunk(0);
  k.alphaKeep = t.hasAlpha ? 0xFF000000u : 0;
  const int length = int(to - from + 1);
  const double fx = double(from);
  AffineSpan span;
  // Rows that every pixel passes wait to be drawn in one pass; a row that some pixel may fail
  // takes the span loops' depth test (it has been left as it was), through a drawer set up
  // when one first does.
  int64_t first = top, rows = 0;
  auto flush = [&] {
    if (!rows) return;
    BeginAffineSpan(joined, from, first, 0, 0, length, span);
    span.triangle = &joined;
    span.rows = int(rows);
    span.firstRow = int(first);
    span.rowU = joined.u.perRow;
    span.rowV = joined.v.perRow;
    k.x = int(from);
    // (A single row takes its thresholds from the chunk, which holds some earlier row's.)
    FillDither(t, first, k);
    affine(t, span, 0, length, k, t.pixels + ptrdiff_t(first) * t.pitch + ptrdiff_t(from) * t.bytes,
           false);
    rows = 0;
  };
  // (Storage left as it is until then: most rectangles never need it.)
  static_assert(std::is_trivially_destructible_v<SpanDrawer>);
  alignas(SpanDrawer) unsigned char storage[sizeof(SpanDrawer)];
  SpanDrawer* drawer = nullptr;
  auto drawAlone = [&](int64_t y) {
    if (!drawer) {
      drawer = new (storage) SpanDrawer(t, 0);
      drawer->joined_ = &joined;
    }
    BeginAffineSpan(joined, from, y, 0, 0, length, span);
    span.triangle = &joined;
    drawer->Draw(y, from, to, &span);
  };
  // A level plane has the same value at every pixel (rows and columns are never negative).
  const bool level = t.z.Level();
  const double zLevel = t.z.At(fx, double(top));
  const bool levelOne = SameBits(float(zLevel), float(zLevel + t.z.dx));
  const DepthRow::SpanBits bits{int(from), int(to)};
  if (t.zTest && level && levelOne) {
    // One depth on every row (a sprite): the rows are tested in one loop, as far as they pass.
    const float zc = float(zLevel);
    for (int64_t y = top; y <= bottom;) {
      const int passing = DepthRow::PassWholeRows(&t.rows[y], int(bottom - y + 1),
                                                  t.depth + size_t(y) * t.depthPitch, t.depthPitch,
                                                  t.depthWidth, int(from), int(to), zc, bits);
      if (passing) {
        first = y, rows = passing;
        flush();
        y += passing;
      }
      if (y <= bottom) drawAlone(y++);
    }
    return true;
  }
  for (int64_t y = top; y <= bottom; ++y) {
    bool passes = !t.zTest;
    if (t.zTest) {
      // One depth at every pixel (see Joinable), where the row's description shows that every
      // pixel passes (and then takes the depths in), as the span loops test it.
      const double z = level ? zLevel : t.z.At(fx, double(y));
      const float zc = float(z);
      passes = (level ? levelOne : SameBits(zc, float(z + t.z.dx))) &&
               t.rows[y].PassWhole(t.depth + size_t(y) * t.depthPitch, t.depthWidth, int(from),
                                   int(to), zc, &bits);
    }
    if (passes) {
      if (!rows) first = y;
      ++rows;
      continue;
    }
    flush();
    drawAlone(y);
  }
  flush();
  return true;
}

void SpanDrawer::Row(int64_t y, int64_t from, int64_t to) { Draw(y, from, to, nullptr); }

void SpanDrawer::Draw(int64_t y, int64_t from, int64_t to, AffineSpan* joined) {
  const SpanTriangle& t = t_;
  Chunk& k = *chunk_;
  const double fx = double(from), fy = double(y);
  double z = t.z.At(fx, fy);
  double cursor[3] = {t.q.At(fx, fy), t.u.At(fx, fy), t.v.At(fx, fy)};
  float d[4], s[3];
  float dd[4], ds[3];
  if (!constantColour_) {
    for (int i = 0; i < 4; ++i) d[i] = float(t.d[i].At(fx, fy) + 0.5), dd[i] = float(t.d[i].dx);
    for (int i = 0; i < 3; ++i) s[i] = float(t.s[i].At(fx, fy) + 0.5), ds[i] = float(t.s[i].dx);
  }
  FillDither(t, y, k);
  uint8_t* row = t.pixels + ptrdiff_t(y) * t.pitch;
  float* zrow = t.depth + size_t(y) * t.depthPitch;
  // The rows below are mostly drawn next, at about the same place: their memory is asked for
  // now, so that it has arrived by then.
  constexpr int kAhead = 2;
  _mm_prefetch(reinterpret_cast<const char*>(row + kAhead * ptrdiff_t(t.pitch) + from * t.bytes),
               _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(row + kAhead * ptrdiff_t(t.pitch) + to * t.bytes),
               _MM_HINT_T0);
  if (t.zTest) {
    _mm_prefetch(reinterpret_cast<const char*>(zrow + kAhead * t.depthPitch + from), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(zrow + kAhead * t.depthPitch + to), _MM_HINT_T0);
  }
  DepthRow& depthRow = t.rows[y];
  float& rowMin = depthRow.min;
  // A span at one depth in front of all it covers: every pixel passes, and the row's
  // description takes the depths in; any other span tests pixels against the memory.
  bool allPass = !t.zTest;
  if (t.zTest) {
    const float zc = float(z);
    const bool constant = t.z.dx == 0 && SameBits(zc, float(z + t.z.dx));
    allPass = constant && depthRow.PassWhole(zrow, t.depthWidth, int(from), int(to), zc);
    if (!allPass && depthRow.Lazy()) depthRow.Materialize(zrow, t.depthWidth);
  }
  if (allPass && writeSpan_) {
    // One colour that every pixel takes: the span is one write, of any length.
    WriteWhole(y, from, to - from + 1);
    return;
  }
  // The affine pass takes each pixel's texture coordinates from the span's start, so the
  // stage loops' cursor is not stepped.
  AffineSpan own;
  AffineSpan& affine = joined ? *joined : own;
  const int length = int(to - from + 1);
  const bool onePass =
      joined ||
      (affine_ && AffineReady() &&
       (t.affine ? BeginAffineSpan(*affineTriangle_, from, y, cursor[1], cursor[2], length, affine)
                 : BeginPerspectiveSpan(t, cursor[0], cursor[1], cursor[2], length, affine)));
  if (!joined) affine.triangle = affineTriangle_;
  if (!onePass && !stagesChosen_) ChooseStages();
  for (int64_t x = from; x <= to;) {
    const int n = int(std::min<int64_t>(kChunk, to - x + 1));
    const bool first = x == from;
    k.x = int(x);
    bool masked = false;
    if (!allPass) {
      float* zp = zrow + x;
      const double dz = t.z.dx;
      const double z0 = first ? z : z + dz;
      if (dz == 0 && SameBits(float(z0), float(z0 + dz))) {
        masked = ConstantDepth(float(z0), zp, n, rowMin, k);
        z = n > 1 ? z0 + dz : z0;
      } else {
        float lowest = rowMin;
        for (int i = 0; i < n; ++i) {
          if (i || !first) z += dz;
          const float zf = float(z);
          const bool pass = zf <= zp[i];
          k.mask[i] = pass ? 0xFF : 0;
          if (pass) {
            zp[i] = zf;
            lowest = std::min(lowest, zf);
          }
        }
        rowMin = lowest;
        masked = true;
      }
    }
    if (!constantSource_) {
      if (t.textured && !onePass) {
        coords_(t, cursor, first, n, k);
        gather_(t.texture, n, k);
      }
      if (!constantColour_) {
        for (int i = 0; i < n; ++i) {
          if (i || !first) {
            for (int c = 0; c < 4; ++c) d[c] += dd[c];
            if (t.specular)
              for (int c = 0; c < 3; ++c) s[c] += ds[c];
          }
          k.ma[i] = uint16_t(Clamp255(int(d[0])));
          k.mr[i] = uint16_t(Clamp255(int(d[1])));
          k.mg[i] = uint16_t(Clamp255(int(d[2])));
          k.mb[i] = uint16_t(Clamp255(int(d[3])));
          k.sr[i] = int16_t(std::clamp(int(s[0]), -256, 256));
          k.sg[i] = int16_t(std::clamp(int(s[1]), -256, 256));
          k.sb[i] = int16_t(std::clamp(int(s[2]), -256, 256));
        }
      }
      if (onePass) {
        affine_(t, affine, int(x - from), n, k, row + ptrdiff_t(x) * t.bytes, masked);
        x += n;
        continue;
      }
      modulate_(n, k);
    }
    (masked ? writeMasked_ : write_)(row + ptrdiff_t(x) * t.bytes, n, k);
    x += n;
  }
}

}  // namespace platform::raster
