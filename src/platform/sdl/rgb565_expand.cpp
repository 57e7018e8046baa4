#include "platform/sdl/rgb565_expand.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::sdl {

// floor(v * 255 / 31) for v in 0..31 is (v * 1053) >> 7; floor(g * 255 / 63) for g in 0..63
// is (g * 259 + 3) >> 6; floor(8h * 255 / 63) for h in 0..7 is (h * 259) >> 3. Every product
// stays below 2^15, so 16-bit lanes hold them.
uint32_t ExpandRgb565(uint16_t p, Rgb565Expansion how) {
  const uint32_t r = (uint32_t(p >> 11) * 1053) >> 7;
  const uint32_t b = (uint32_t(p & 31) * 1053) >> 7;
  const uint32_t g6 = p >> 5 & 63;
  const uint32_t g =
      how == Rgb565Expansion::Split ? ((g6 >> 3) * 259 >> 3) + (g6 & 7) * 4 : (g6 * 259 + 3) >> 6;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

namespace {

void ExpandTail(const uint16_t* src, uint32_t* dst, size_t from, size_t count,
                Rgb565Expansion how) {
  for (size_t i = from; i < count; ++i) dst[i] = ExpandRgb565(src[i], how);
}

#if defined(__x86_64__)

template <Rgb565Expansion How>
size_t Expand128(const uint16_t* src, uint32_t* dst, size_t count) {
  const __m128i five = _mm_set1_epi16(31), six = _mm_set1_epi16(63), three = _mm_set1_epi16(7);
  const __m128i m5 = _mm_set1_epi16(1053), m6 = _mm_set1_epi16(259), round6 = _mm_set1_epi16(3);
  const __m128i alpha = _mm_set1_epi16(int16_t(0xFF00));
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i r = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(p, 11), m5), 7);
    const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(p, five), m5), 7);
    const __m128i g6 = _mm_and_si128(_mm_srli_epi16(p, 5), six);
    __m128i g;
    if constexpr (How == Rgb565Expansion::Split)
      g = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(g6, 3), m6), 3),
                        _mm_slli_epi16(_mm_and_si128(g6, three), 2));
    else
      g = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(g6, m6), round6), 6);
    const __m128i low = _mm_or_si128(_mm_slli_epi16(g, 8), b);  // green, blue
    const __m128i high = _mm_or_si128(r, alpha);                // 0xFF, red
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_unpackhi_epi16(low, high));
  }
  return i;
}

// The same arithmetic 16 pixels a step. Unpacking works within 128-bit halves, so the halves
// are put back in order before the stores.
template <Rgb565Expansion How>
__attribute__((target("avx2"))) size_t Expand256(const uint16_t* src, uint32_t* dst, size_t count) {
  const __m256i five = _mm256_set1_epi16(31), six = _mm256_set1_epi16(63);
  const __m256i three = _mm256_set1_epi16(7), m5 = _mm256_set1_epi16(1053);
  const __m256i m6 = _mm256_set1_epi16(259), round6 = _mm256_set1_epi16(3);
  const __m256i alpha = _mm256_set1_epi16(int16_t(0xFF00));
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i r = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p, 11), m5), 7);
    const __m256i b = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(p, five), m5), 7);
    const __m256i g6 = _mm256_and_si256(_mm256_srli_epi16(p, 5), six);
    __m256i g;
    if constexpr (How == Rgb565Expansion::Split)
      g = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(g6, 3), m6), 3),
                           _mm256_slli_epi16(_mm256_and_si256(g6, three), 2));
    else
      g = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(g6, m6), round6), 6);
    const __m256i low = _mm256_or_si256(_mm256_slli_epi16(g, 8), b);
    const __m256i high = _mm256_or_si256(r, alpha);
    const __m256i a = _mm256_unpacklo_epi16(low, high), c = _mm256_unpackhi_epi16(low, high);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_permute2x128_si256(a, c, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8),
                        _mm256_permute2x128_si256(a, c, 0x31));
  }
  return i;
}

#endif

}  // namespace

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
