#include "platform/sdl/rgb565_expand.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::sdl {

namespace {

// The arithmetic, written once for a plain integer and for vectors of 16-bit lanes (GCC's
// vector types, so that each loop's width only changes the loads, the interleave and the
// stores). floor(v * 255 / 31) for v in 0..31 is (v * 1053) >> 7; floor(g * 255 / 63) for
// g in 0..63 is (g * 259 + 3) >> 6; floor(8h * 255 / 63) for h in 0..7 is (h * 259) >> 3.
// Every product stays below 2^15, so 16-bit lanes hold them. `low` gets green and blue,
// `high` 0xFF and red.
template <Rgb565Expansion How, class V>
__attribute__((always_inline)) inline void Widen(const V& p, V& low, V& high) {
  const V r = ((p >> 11) * 1053) >> 7;
  const V b = ((p & 31) * 1053) >> 7;
  const V g6 = (p >> 5) & 63;
  V g;
  if constexpr (How == Rgb565Expansion::Split)
    g = (((g6 >> 3) * 259) >> 3) + ((g6 & 7) << 2);
  else
    g = (g6 * 259 + 3) >> 6;
  low = (g << 8) | b;
  high = r | 0xFF00;
}

template <Rgb565Expansion How>
uint32_t WidenOne(uint16_t p) {
  uint32_t low, high;
  Widen<How>(uint32_t(p), low, high);
  return high << 16 | low;
}

void ExpandTail(const uint16_t* src, uint32_t* dst, size_t from, size_t count,
                Rgb565Expansion how) {
  for (size_t i = from; i < count; ++i) dst[i] = ExpandRgb565(src[i], how);
}

#if defined(__x86_64__)

typedef uint16_t Lanes8 __attribute__((vector_size(16)));
typedef uint16_t Lanes16 __attribute__((vector_size(32)));

template <Rgb565Expansion How>
size_t Expand128(const uint16_t* src, uint32_t* dst, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    Lanes8 low, high;
    Widen<How>(Lanes8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))), low, high);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_unpacklo_epi16(__m128i(low), __m128i(high)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4),
                     _mm_unpackhi_epi16(__m128i(low), __m128i(high)));
  }
  return i;
}

// 16 pixels a step. Unpacking works within 128-bit halves, so the halves are put back in
// order before the stores.
template <Rgb565Expansion How>
__attribute__((target("avx2"))) size_t Expand256(const uint16_t* src, uint32_t* dst, size_t count) {
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    Lanes16 low, high;
    Widen<How>(Lanes16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i))), low, high);
    const __m256i a = _mm256_unpacklo_epi16(__m256i(low), __m256i(high));
    const __m256i c = _mm256_unpackhi_epi16(__m256i(low), __m256i(high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_permute2x128_si256(a, c, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8),
                        _mm256_permute2x128_si256(a, c, 0x31));
  }
  return i;
}

#endif

}  // namespace

uint32_t ExpandRgb565(uint16_t p, Rgb565Expansion how) {
  return how == Rgb565Expansion::Split ? WidenOne<Rgb565Expansion::Split>(p)
                                       : WidenOne<Rgb565Expansion::Whole>(p);
}

void ExpandRgb565Row128(const uint16_t* src, uint32_t* dst, size_t count, Rgb565Expansion how) {
  size_t done = 0;
#if defined(__x86_64__)
  done = how == Rgb565Expansion::Split ? Expand128<Rgb565Expansion::Split>(src, dst, count)
                                       : Expand128<Rgb565Expansion::Whole>(src, dst, count);
#endif
  ExpandTail(src, dst, done, count, how);
}

bool ExpandRgb565Row256(const uint16_t* src, uint32_t* dst, size_t count, Rgb565Expansion how) {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx2");
  if (!wide) return false;
  const size_t done = how == Rgb565Expansion::Split
                          ? Expand256<Rgb565Expansion::Split>(src, dst, count)
                          : Expand256<Rgb565Expansion::Whole>(src, dst, count);
  ExpandRgb565Row128(src + done, dst + done, count - done, how);
  return true;
#else
  (void)src, (void)dst, (void)count, (void)how;
  return false;
#endif
}

void ExpandRgb565Row(const uint16_t* src, uint32_t* dst, size_t count, Rgb565Expansion how) {
  if (!ExpandRgb565Row256(src, dst, count, how)) ExpandRgb565Row128(src, dst, count, how);
}

}  // namespace platform::sdl
