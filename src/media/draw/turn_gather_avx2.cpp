// The unzoomed gathering of a turn's 32-bit row eight columns a step, for processors that have
// the wide integer unit: the walkers of turn_gather.h in 256-bit registers, so the offsets and
// pixels are the same.
#include <immintrin.h>

#include "media/draw/turn_gather.h"

namespace moDraw::turn {

// Only these functions use the wide unit; the file's other code, and what it includes, keeps
// the baseline.
#define ORV_WIDE __attribute__((target("avx2")))

namespace {

ORV_WIDE inline __m256i Carry(__m256i& rest) {
  const __m256i carries = _mm256_cmpgt_epi32(rest, _mm256_set1_epi32(359));
  rest = _mm256_sub_epi32(rest, _mm256_and_si256(carries, _mm256_set1_epi32(360)));
  return carries;
}

ORV_WIDE inline __m256i Load(const int32_t* v) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
}

}  // namespace

ORV_WIDE void GatherWide(const uint8_t* src, int32_t pitch, const Lanes& lanes, int32_t restX,
                         int32_t restY, int32_t start, int64_t n, uint32_t* out) {
  const __m256i size = _mm256_set1_epi32(4), rows = _mm256_set1_epi32(pitch);
  __m256i rx = _mm256_add_epi32(_mm256_set1_epi32(restX),
                                _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.restX)));
  __m256i ry = _mm256_add_epi32(_mm256_set1_epi32(restY),
                                _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.restY)));
  __m256i carries =
      _mm256_add_epi32(_mm256_and_si256(Carry(rx), size), _mm256_and_si256(Carry(ry), rows));
  __m256i at = _mm256_add_epi32(
      _mm256_set1_epi32(start),
      _mm256_add_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.offset)), carries));
  const __m256i stepX = _mm256_set1_epi32(lanes.stepRestX[1]);
  const __m256i stepY = _mm256_set1_epi32(lanes.stepRestY[1]);
  const __m256i stepAt = _mm256_set1_epi32(lanes.stepOffset[1]);
  const int* base = reinterpret_cast<const int*>(src);
  int64_t k = 0;
  for (; k + 8 <= n; k += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_i32gather_epi32(base, at, 1));
    rx = _mm256_add_epi32(rx, stepX);
    ry = _mm256_add_epi32(ry, stepY);
    carries =
        _mm256_add_epi32(_mm256_and_si256(Carry(rx), size), _mm256_and_si256(Carry(ry), rows));
    at = _mm256_add_epi32(at, _mm256_add_epi32(stepAt, carries));
  }
  // The last columns, none to seven, without a test.
  const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(n - k)),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                      _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, at, inside, 1));
}

ORV_WIDE void GatherZoomedWide(const uint8_t* src, const Lanes& lanes, const int32_t* columns,
                               const int32_t* rows, int32_t restX, int32_t restY, int32_t ix,
                               int32_t iy, int64_t n, uint32_t* out) {
  __m256i rx = _mm256_add_epi32(_mm256_set1_epi32(restX), Load(lanes.restX));
  __m256i ry = _mm256_add_epi32(_mm256_set1_epi32(restY), Load(lanes.restY));
  // A carry is a lane of all ones, so subtracting it adds 1.
  __m256i qx =
      _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(ix), Load(lanes.wholeX)), Carry(rx));
  __m256i qy =
      _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(iy), Load(lanes.wholeY)), Carry(ry));
  const __m256i stepX = _mm256_set1_epi32(lanes.stepRestX[1]);
  const __m256i stepY = _mm256_set1_epi32(lanes.stepRestY[1]);
  const __m256i wholeX = _mm256_set1_epi32(lanes.stepWholeX[1]);
  const __m256i wholeY = _mm256_set1_epi32(lanes.stepWholeY[1]);
  const int* base = reinterpret_cast<const int*>(src);
  int64_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256i at = _mm256_add_epi32(_mm256_i32gather_epi32(rows, qy, 4),
                                        _mm256_i32gather_epi32(columns, qx, 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_i32gather_epi32(base, at, 1));
    rx = _mm256_add_epi32(rx, stepX);
    ry = _mm256_add_epi32(ry, stepY);
    qx = _mm256_sub_epi32(_mm256_add_epi32(qx, wholeX), Carry(rx));
    qy = _mm256_sub_epi32(_mm256_add_epi32(qy, wholeY), Carry(ry));
  }
  // The last columns, none to seven, without a test; lanes past the run read nothing.
  const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(n - k)),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i at = _mm256_add_epi32(_mm256_mask_i32gather_epi32(zero, rows, qy, inside, 4),
                                      _mm256_mask_i32gather_epi32(zero, columns, qx, inside, 4));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                      _mm256_mask_i32gather_epi32(zero, base, at, inside, 1));
}

}  // namespace moDraw::turn
