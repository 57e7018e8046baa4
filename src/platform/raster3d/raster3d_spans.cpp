// The span driver: per row, the start values of every attribute from its plane, then chunk
// by chunk the depth test, the texture and colour stages and the write. Attributes step along
// the row by their planes' whole x slopes, so every pixel has its plane's exact value.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/raster3d/raster3d_chunk.h"
#include "platform/raster3d/raster3d_one_colour.h"
#include "platform/raster3d/raster3d_simd.h"

namespace platform::raster {

namespace {

// What a constant colour plane gives every pixel.
[[gnu::always_inline]] inline int LevelChannel(const FixedPlane& p) { return ChannelAt(p.a00); }

// The diffuse and (where it is added) specular colours are the same at every pixel.
bool ConstantColour(const SpanTriangle& t) {
  bool level = true;
  for (int i = 0; i < 4; ++i) level = level && t.d[i].Level();
  if (t.specular)
    for (int i = 0; i < 3; ++i) level = level && t.s[i].Level();
  return level;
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

SpanDrawer::SpanDrawer(const SpanTriangle& t, int slot) : t_(t), chunk_(&WorkingChunk(slot)) {
  Chunk& k = *chunk_;
  k.alphaKeep = t.hasAlpha ? 0xFF000000u : 0;
  std::memset(k.dither, 0, sizeof k.dither);
  constantColour_ = ConstantColour(t);
  ChooseStages();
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
  // Every pixel's colour is its level plane's value.
  Chunk& k = *chunk_;
  const SpanTriangle& t = t_;
  uint16_t* m[4] = {k.ma, k.mr, k.mg, k.mb};
  for (int i = 0; i < 4; ++i) std::fill_n(m[i], kChunk, uint16_t(LevelChannel(t.d[i])));
  int16_t* s[3] = {k.sr, k.sg, k.sb};
  for (int i = 0; i < 3; ++i) std::fill_n(s[i], kChunk, int16_t(LevelChannel(t.s[i])));
}

bool SpanDrawer::PassesWhole(int64_t y, int64_t from, int64_t to) {
  if (!writeSpan_) return false;
  if (!t_.zTest) return true;
  return t_.z.ax == 0 && t_.rows[y].PassWhole(t_.depth + size_t(y) * t_.depthPitch, t_.depthWidth,
                                              int(from), int(to), DepthAt(t_.z.At(from, y)));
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
  return !t_.zTest || (t_.z.Level() && t_.z == other.t_.z);
}

namespace {

// The dither thresholds of row y into the chunk, where the target is dithered.
void FillDither(const SpanTriangle& t, int64_t y, Chunk& k) {
  if (!t.dither || t.bytes != 2) return;
  for (int phase = 0; phase < 4; ++phase)
    for (int j = 0; j < 8; ++j) k.dither[phase][j] = kDither4x4[y & 3][(phase + j) & 3];
}

}  // namespace

void SpanDrawer::Row(int64_t y, int64_t from, int64_t to) {
  const SpanTriangle& t = t_;
  Chunk& k = *chunk_;
  int64_t z = t.z.At(from, y);
  const int64_t dz = t.z.ax;
  int64_t d[4], s[3], dd[4], ds[3];
  if (!constantColour_) {
    for (int i = 0; i < 4; ++i) d[i] = t.d[i].At(from, y), dd[i] = t.d[i].ax;
    for (int i = 0; i < 3; ++i) s[i] = t.s[i].At(from, y), ds[i] = t.s[i].ax;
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
    allPass = dz == 0 && depthRow.PassWhole(zrow, t.depthWidth, int(from), int(to), DepthAt(z));
    if (!allPass && depthRow.Lazy()) depthRow.Materialize(zrow, t.depthWidth);
  }
  if (allPass && writeSpan_) {
    // One colour that every pixel takes: the span is one write, of any length.
    WriteWhole(y, from, to - from + 1);
    return;
  }
  for (int64_t x = from; x <= to;) {
    const int n = int(std::min<int64_t>(kChunk, to - x + 1));
    k.x = int(x);
    bool masked = false;
    if (!allPass) {
      float* zp = zrow + x;
      if (dz == 0) {
        masked = ConstantDepth(DepthAt(z), zp, n, rowMin, k);
      } else {
        float lowest = rowMin;
        for (int i = 0; i < n; ++i, z += dz) {
          const float zf = DepthAt(z);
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
      if (t.textured) {
        coords_(t, x, y, n, k);
        gather_(t.texture, n, k);
      }
      if (!constantColour_) {
        for (int i = 0; i < n; ++i) {
          k.ma[i] = uint16_t(ChannelAt(d[0]));
          k.mr[i] = uint16_t(ChannelAt(d[1]));
          k.mg[i] = uint16_t(ChannelAt(d[2]));
          k.mb[i] = uint16_t(ChannelAt(d[3]));
          k.sr[i] = int16_t(ChannelAt(s[0]));
          k.sg[i] = int16_t(ChannelAt(s[1]));
          k.sb[i] = int16_t(ChannelAt(s[2]));
          for (int c = 0; c < 4; ++c) d[c] += dd[c];
          for (int c = 0; c < 3; ++c) s[c] += ds[c];
        }
      }
      modulate_(n, k);
    }
    (masked ? writeMasked_ : write_)(row + ptrdiff_t(x) * t.bytes, n, k);
    x += n;
  }
}

}  // namespace platform::raster
