// The span driver: per row, the depth test chunk by chunk, then the pixel loops over the
// chunk with each pixel's texture coordinates and colours from the planes (stepped by their
// whole x slopes, so every pixel has its plane's exact value).
#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>

#include "platform/raster3d/raster3d_per_pixel.h"
#include "platform/raster3d/raster3d_span.h"

namespace platform::raster {

namespace {

constexpr int kChunk = 256;  // pixels

// A colour's channels from its four planes (a, r, g, b) at one plane value each.
[[gnu::always_inline]] inline uint32_t ColourAt(const int64_t (&c)[4]) {
  return uint32_t(ChannelAt(c[0])) << 24 | uint32_t(ChannelAt(c[1])) << 16 |
         uint32_t(ChannelAt(c[2])) << 8 | uint32_t(ChannelAt(c[3]));
}

// Depth test and write of a span at one depth: every pixel passes where no depth of the row
// lies below it, and the row's depths become a plain fill. True when the mask was set (some
// pixels may have failed).
bool ConstantDepth(float zc, float* zp, int n, float& rowMin, uint8_t* mask) {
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
    for (int j = 0; j < 4; ++j) mask[i + j] = bits >> j & 1 ? 0xFF : 0;
    any = any || bits;
  }
  for (; i < n; ++i) {
    const bool pass = zc <= zp[i];
    mask[i] = pass ? 0xFF : 0;
    if (pass) zp[i] = zc;
    any = any || pass;
  }
  if (any) rowMin = std::min(rowMin, zc);
  return true;
}

bool Level(const FixedPlane* p, int n) {
  int64_t slopes = 0;
  for (int i = 0; i < n; ++i) slopes |= p[i].ax | p[i].ay;
  return slopes == 0;
}

}  // namespace

void FillDepth(float* p, ptrdiff_t n, float value) {
  const __m128 v = _mm_set1_ps(value);
  ptrdiff_t i = 0;
  for (; i + 4 <= n; i += 4) _mm_storeu_ps(p + i, v);
  for (; i < n; ++i) p[i] = value;
}

// The per-pixel inputs of a chunk's run, and an upright triangle's columns. At most two
// triangles are drawn at a time, so every drawer takes one of two working sets.
struct SpanDrawer::Work {
  alignas(32) uint8_t mask[kChunk];
  alignas(32) uint32_t diffuses[kChunk], speculars[kChunk];
  alignas(32) int64_t u[kChunk], v[kChunk];
  alignas(32) int32_t laneU[kChunk + kLanePositionGroup], laneV[kChunk + kLanePositionGroup];
  // Tables of the columns of U = u + i ux for i < count, in a texture `width` texels across
  // of `format`, for `filter`: kept from drawer to drawer, as sprites of one texture at one
  // scale mostly start their rows at the same U, and sprites drawn from the cells of one
  // sheet at a few: one table for each of the last kTables such starts, the one used last
  // tried first, the oldest made over when none holds.
  static constexpr int kTables = 16;
  struct Made {
    int64_t u = 0, ux = 0;
    int count = 0, width = 0;
    PixelFormat format = PixelFormat::Argb8888;
    TextureFilter filter = TextureFilter::Point;
  };
  ColumnTable tables[kTables];
  Made made[kTables];
  int lastTable = 0, nextTable = 0;
  // The screen columns whose table this drawer has: column x is the table's x - columnsFrom.
  int64_t columnsFrom = 0, columnsTo = -1;
  Run run;  // what the drawer's runs share, set up once
};

SpanDrawer::SpanDrawer(const SpanTriangle& t, int slot) : t_(t) {
  static thread_local Work works[2];
  work_ = &works[slot & 1];
  work_->columnsFrom = 0, work_->columnsTo = -1;  // none of the triangle's columns yet
  RunState& s = state_;
  s.bytes = t.bytes;
  s.hasAlpha = t.hasAlpha;
  s.dither = t.bytes == 2 && t.dither;
  s.textured = t.textured;
  if (t.textured) {
    s.texture = {t.texture.pixels, t.texture.pitch, t.texture.width, t.texture.height,
                 t.texture.format};
    s.filter = t.filter;
    upright_ = t.affine && t.u.ay == 0 && t.v.ax == 0;
    s.coords = !t.affine ? RunCoords::PerPixel : upright_ ? RunCoords::Columns : RunCoords::Stepped;
  }
  s.blend = t.blend;
  s.src = t.src;
  s.dst = t.dst;
  s.alphaOnly = t.alphaOnly;
  // Colours the same at every pixel are constants, white (and no specular) none at all.
  uint32_t diffuse = 0xFFFFFFFF, specular = 0;
  if (t.level || Level(t.d, 4)) {
    diffuse = t.level ? t.levelDiffuse : ColourAt({t.d[0].a00, t.d[1].a00, t.d[2].a00, t.d[3].a00});
    s.diffuse = diffuse == 0xFFFFFFFF ? RunColour::None : RunColour::Constant;
  } else {
    s.diffuse = RunColour::PerPixel;
  }
  if (t.specular) {
    if (t.level || Level(t.s, 3)) {
      specular = (t.level ? t.levelSpecular : ColourAt({0, t.s[0].a00, t.s[1].a00, t.s[2].a00})) &
                 0x00FFFFFFu;
      s.specular = specular == 0 ? RunColour::None : RunColour::Constant;
    } else {
      s.specular = RunColour::PerPixel;
    }
  }
  plan_ = ChooseRun(s);
  perPixel_ = s.diffuse == RunColour::PerPixel || s.specular == RunColour::PerPixel ||
              (t.textured && s.coords == RunCoords::PerPixel);
  Work& w = *work_;
  // Each field set on its own (what the runs do not set stays as a fresh Run has it; the
  // mask and the rows each run sets): a whole new Run is a block fill, slow to start, once per
  // triangle.
  Run& r = w.run;
  r.u0 = r.v0 = r.du = r.dv = 0;
  r.column = 0;
  r.pitch = 0;
  r.rowU = r.rowV = 0;
  r.diffuse = diffuse, r.specular = specular;
  r.columns = &w.tables[w.lastTable];
  r.u = w.u, r.v = w.v;
  r.laneU = r.laneV = nullptr;
  if (t.textured && s.coords == RunCoords::PerPixel && t.texture.width <= kLanePositionSize &&
      t.texture.height <= kLanePositionSize)
    r.laneU = w.laneU, r.laneV = w.laneV;
  r.diffuses = w.diffuses, r.speculars = w.speculars;
}

void SpanDrawer::WriteWhole(int64_t y, int64_t n) {
  Run& r = work_->run;
  r.target = t_.pixels + ptrdiff_t(y) * t_.pitch;
  r.x = 0, r.y = int(y);
  r.mask = nullptr;
  r.rows = 1;
  for (int64_t done = 0; done < n; done += r.n) {
    r.n = int(std::min<int64_t>(n - done, int64_t(1) << 30));
    DrawRun(plan_, state_, r);
    r.target += ptrdiff_t(r.n) * t_.bytes;
  }
}

void SpanDrawer::Columns(int64_t from, int64_t to) {
  Work& w = *work_;
  const int64_t u = t_.u.At(from, 0), ux = t_.u.ax;
  const int count = int(to - from + 1);
  const RunTexture& texture = state_.texture;
  // (A start within a table's slack reads every column's texels and weights as the table
  // gives them. Each field compared on its own: a record of the wanted ones, stored in parts
  // and read whole, stalls the read.)
  auto holds = [&](int i) {
    const Work::Made& m = w.made[i];
    const ColumnTable& c = w.tables[i];
    const int64_t shift = int64_t(uint64_t(u) - uint64_t(m.u));
    return shift >= -c.below && shift <= c.above && m.ux == ux && m.count >= count &&
           m.width == texture.width && m.format == texture.format && m.filter == t_.filter;
  };
  int found = w.lastTable;
  if (!holds(found)) {
    found = -1;
    for (int i = 0; i < Work::kTables && found < 0; ++i)
      if (i != w.lastTable && holds(i)) found = i;
    if (found < 0) {
      found = w.nextTable;
      w.nextTable = (found + 1) % Work::kTables;
      BuildColumns(w.tables[found], texture, t_.filter, u, ux, 0, count);
      Work::Made& m = w.made[found];
      m.u = u, m.ux = ux, m.count = count;
      m.width = texture.width, m.format = texture.format, m.filter = t_.filter;
    }
    w.lastTable = found;
  }
  w.run.columns = &w.tables[found];
  w.columnsFrom = from;
  w.columnsTo = from + w.made[found].count - 1;
}

void SpanDrawer::Draw(int64_t y, int64_t x, int n, const uint8_t* mask, int rows) {
  const SpanTriangle& t = t_;
  Work& w = *work_;
  Run& r = w.run;
  r.target = t.pixels + ptrdiff_t(y) * t.pitch + ptrdiff_t(x) * t.bytes;
  r.x = int(x), r.y = int(y), r.n = n;
  r.mask = mask;
  r.rows = rows;
  r.pitch = t.pitch;
  if (t.textured) {
    if (upright_) {
      // The triangle's columns, once (and again only where a span reaches past them).
      if (x < w.columnsFrom || x + n - 1 > w.columnsTo)
        Columns(std::min(x, t.left), std::max(x + n - 1, t.right));
      r.column = int(x - w.columnsFrom);
      r.rowV = t.v.ay;
      r.v0 = t.v.At(x, y);
    } else if (t.affine) {
      r.u0 = t.u.At(x, y), r.du = t.u.ax;
      r.v0 = t.v.At(x, y), r.dv = t.v.ax;
      r.rowU = t.u.ay, r.rowV = t.v.ay;
    } else {
      if (r.laneU)
        PerspectiveLanePositions(t, x, y, n, state_.filter == TextureFilter::Linear, w.laneU,
                                 w.laneV);
      else
        PerspectivePositions(t, x, y, n, w.u, w.v);
    }
  }
  if (state_.diffuse == RunColour::PerPixel) ColourRow(t.d, x, y, n, w.diffuses);
  if (state_.specular == RunColour::PerPixel) ColourRow(t.s, x, y, n, w.speculars);
  DrawRun(plan_, state_, r);
}

void SpanDrawer::Row(int64_t y, int64_t from, int64_t to) {
  const SpanTriangle& t = t_;
  int64_t z = t.z.At(from, y);
  const int64_t dz = t.z.ax;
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
    // (A row at the run's depth takes the span's marks in at once.)
    const DepthRow::SpanBits bits{int(from), int(to)};
    allPass =
        dz == 0 && depthRow.PassWhole(zrow, t.depthWidth, int(from), int(to), DepthAt(z), bits);
    if (!allPass && depthRow.Lazy()) depthRow.Materialize(zrow, t.depthWidth);
  }
  // Runs that need nothing one pixel at a time are drawn whole.
  if (allPass && !perPixel_) {
    Draw(y, from, int(to - from + 1), nullptr);
    return;
  }
  uint8_t* mask = work_->mask;
  for (int64_t x = from; x <= to;) {
    const int n = int(std::min<int64_t>(kChunk, to - x + 1));
    bool masked = false;
    if (!allPass) {
      float* zp = zrow + x;
      if (dz == 0) {
        masked = ConstantDepth(DepthAt(z), zp, n, rowMin, mask);
      } else {
        float lowest = rowMin;
        for (int i = 0; i < n; ++i, z += dz) {
          const float zf = DepthAt(z);
          const bool pass = zf <= zp[i];
          mask[i] = pass ? 0xFF : 0;
          if (pass) {
            zp[i] = zf;
            lowest = std::min(lowest, zf);
          }
        }
        rowMin = lowest;
        masked = true;
      }
    }
    Draw(y, x, n, masked ? mask : nullptr);
    x += n;
  }
}

}  // namespace platform::raster
