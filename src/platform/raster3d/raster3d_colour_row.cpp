// Per-pixel colours of a row. A channel's plane values along a row lie on a line; where the
// whole row's lie within +-2^29 (every colour a triangle's corners give, and well beyond),
// they step exactly in 32-bit lanes, four pixels a step on the baseline unit and eight on the
// wide one, and the packs that join the channels limit them to 0..255 on the way. Rows whose
// planes reach farther take the channels one pixel at a time in 64 bits.
#include "platform/raster3d/raster3d_colour_row.h"

#include <emmintrin.h>
#include <immintrin.h>

#include <cstring>

#include "common/wide_unit.h"
#include "platform/raster3d/raster3d_run.h"

namespace platform::raster {

namespace {

constexpr int64_t kNear = int64_t(1) << 29;

// The channels' plane values at the row's first pixel and their steps.
struct RowStart {
  int32_t v0[4], ax[4];
};

// False where the row's values of a plane, from v0 on by ax a pixel over n pixels, reach
// beyond +-2^29, or eight steps of ax beyond 32 bits.
bool StartOf(const FixedPlane (&p)[4], int64_t x, int64_t y, int n, RowStart& s) {
  auto within = [](int64_t v, int64_t limit) { return v >= -limit && v <= limit; };
  for (int k = 0; k < 4; ++k) {
    const int64_t v0 = p[k].At(x, y), ax = p[k].ax;
    if (!within(v0, kNear) || !within(ax, kNear >> 3) || !within(v0 + ax * int64_t(n - 1), kNear))
      return false;
    s.v0[k] = int32_t(v0), s.ax[k] = int32_t(ax);
  }
  return true;
}

void ColourRowOneByOne(const FixedPlane (&p)[4], int64_t x, int64_t y, int n, uint32_t* out) {
  for (int i = 0; i < n; ++i) {
    uint32_t c = 0;
    for (int k = 0; k < 4; ++k) c = c << 8 | uint32_t(ChannelAt(p[k].At(x + i, y)));
    out[i] = c;
  }
}

// Four pixels a step. Each channel (v + 2^15) >> 16, limited to 0..255 by the packs.
void ColourRowBaseline(const RowStart& s, int n, uint32_t* out) {
  __m128i v[4], step[4];
  for (int k = 0; k < 4; ++k) {
    const int32_t a = s.v0[k], d = s.ax[k];
    v[k] = _mm_setr_epi32(a, a + d, a + 2 * d, a + 3 * d);
    step[k] = _mm_set1_epi32(4 * d);
  }
  const __m128i half = _mm_set1_epi32(1 << 15);
  auto channel = [&](__m128i c) { return _mm_srai_epi32(_mm_add_epi32(c, half), 16); };
  auto pixels = [&] {
    const __m128i bg = _mm_packs_epi32(channel(v[3]), channel(v[2]));
    const __m128i ra = _mm_packs_epi32(channel(v[1]), channel(v[0]));
    const __m128i x = _mm_packus_epi16(bg, ra);  // b0..3 g0..3 r0..3 a0..3
    const __m128i t = _mm_unpacklo_epi8(x, _mm_srli_si128(x, 8));
    return _mm_unpacklo_epi8(t, _mm_srli_si128(t, 8));
  };
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pixels());
    for (int k = 0; k < 4; ++k) v[k] = _mm_add_epi32(v[k], step[k]);
  }
  if (i < n) {
    const __m128i last = pixels();
    std::memcpy(out + i, &last, size_t(n - i) * 4);
  }
}

}  // namespace

ORV_WIDE_UNIT_BEGIN
namespace {

// Eight pixels a step: each half of the registers four pixels in a row, as the baseline's.
void ColourRowWide(const RowStart& s, int n, uint32_t* out) {
  __m256i v[4], step[4];
  for (int k = 0; k < 4; ++k) {
    const int32_t a = s.v0[k], d = s.ax[k];
    v[k] = _mm256_add_epi32(
        _mm256_set1_epi32(a),
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(d)));
    step[k] = _mm256_set1_epi32(8 * d);
  }
  const __m256i half = _mm256_set1_epi32(1 << 15);
  auto channel = [&](__m256i c) { return _mm256_srai_epi32(_mm256_add_epi32(c, half), 16); };
  auto pixels = [&] {
    const __m256i bg = _mm256_packs_epi32(channel(v[3]), channel(v[2]));
    const __m256i ra = _mm256_packs_epi32(channel(v[1]), channel(v[0]));
    const __m256i x = _mm256_packus_epi16(bg, ra);
    const __m256i t = _mm256_unpacklo_epi8(x, _mm256_srli_si256(x, 8));
    return _mm256_unpacklo_epi8(t, _mm256_srli_si256(t, 8));
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels());
    for (int k = 0; k < 4; ++k) v[k] = _mm256_add_epi32(v[k], step[k]);
  }
  if (i < n) {
    const __m256i last = pixels();
    std::memcpy(out + i, &last, size_t(n - i) * 4);
  }
}

}  // namespace
ORV_WIDE_UNIT_END

void ColourRow(const FixedPlane (&argb)[4], int64_t x, int64_t y, int n, uint32_t* out) {
  if (n <= 0) return;
  RowStart s;
  if (!StartOf(argb, x, y, n, s)) return ColourRowOneByOne(argb, x, y, n, out);
  if (RunWideUnit()) return ColourRowWide(s, n, out);
  ColourRowBaseline(s, n, out);
}

void ColourRow(const FixedPlane (&rgb)[3], int64_t x, int64_t y, int n, uint32_t* out) {
  const FixedPlane argb[4] = {{0, 0, 0}, rgb[0], rgb[1], rgb[2]};
  ColourRow(argb, x, y, n, out);
}

}  // namespace platform::raster
