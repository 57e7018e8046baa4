// The set-up of affine textured spans: each axis's fixed-point start, step and margin, from
// the same double arithmetic as the stage loops' first pixel; and the choice of the pass.
#include "platform/raster3d_affine.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace platform::raster {

namespace {

// Taps this far from zero (x 256 for linear filtering) leave the fixed-point form.
constexpr double kTapLimit = double(1 << 29);

// A tap value as the stage loops compute it from u * q (or v * q).
double Tap(double q, double invQ, int size, bool linear) {
  const double a = q * invQ * double(size);
  return linear ? (a - 0.5) * 256.0 : a;
}

// The exponent of the lowest set bit of a finite, non-zero double.
int LowestBit(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = int(bits >> 52 & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
  if (biased == 0) return -1074 + std::countr_zero(mantissa);
  mantissa |= uint64_t(1) << 52;
  return biased - 1075 + std::countr_zero(mantissa);
}

// 2^e, or 0 below the normal range (so that a bound below it holds nothing).
double Power(int e) {
  if (e < -1022) return 0;
  if (e > 1023) return HUGE_VAL;
  const uint64_t bits = uint64_t(e + 1023) << 52;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The exponent of a power of two, or nothing for other numbers.
bool PowerOfTwo(double x, int& exponent) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = int(bits >> 52 & 0x7FF);
  if ((bits & ((uint64_t(1) << 52) - 1)) != 0 || biased == 0 || biased == 0x7FF) return false;
  exponent = biased - 1023;
  return true;
}

// True when every tap of the span is exactly start + i x step in units of 2^-32: the sums of
// u * q, the product with invQ (a power of two), with the size and the subtraction of one half
// are all exact, and the taps lie on a grid no finer than 2^-32.
bool ExactAxis(double q0, double dq, double invQ, int size, bool linear, int length) {
  int invExp;
  if (!PowerOfTwo(invQ, invExp)) return false;
  const int grid = q0 == 0 ? LowestBit(dq) : std::min(LowestBit(q0), LowestBit(dq));
  const double most = (std::fabs(q0) + double(length) * std::fabs(dq)) * (1 + 0x1p-40);
  if (!(most < Power(grid + 53))) return false;
  const double u = most * std::fabs(invQ) * double(size);
  const int product = grid + invExp + std::countr_zero(unsigned(size));
  if (!(u < Power(product + 53))) return false;
  if (!linear) return product >= -32;
  const int half = std::min(product, -1);
  return u + 0.5 < Power(half + 53) && half + 8 >= -32;
}

bool BeginAxis(double q0, double dq, double invQ, int size, bool linear, int length,
               AffineAxis& axis) {
  axis.q0 = q0;
  axis.dq = dq;
  axis.size = size;
  const double first = Tap(q0, invQ, size, linear);
  if (dq == 0 || invQ == 0) {
    // Every pixel has the first one's tap.
    if (!(std::fabs(first) + 2 < kTapLimit)) return false;
    axis.start = int64_t(ExactTap(q0, invQ, size, linear)) * (int64_t(1) << 32);
    axis.step = 0;
    axis.margin = 0;
    return true;
  }
  const double scale = linear ? 256.0 : 1.0;
  const double slope = scale * double(size) * invQ * dq;
  const double lanes = double(length) + 8;  // the last group's lanes past the span too
  if (!(std::fabs(first) + lanes * std::fabs(slope) + 2 < kTapLimit)) return false;
  if (ExactAxis(q0, dq, invQ, size, linear, length)) {
    // The taps are whole numbers of 2^-32 here; their positions, less their whole parts, are
    // exact too, so the weights are those of the fractions.
    axis.start = int64_t(first * 0x1p32);
    axis.step = int64_t(Tap(q0 + dq, invQ, size, linear) * 0x1p32) - axis.start;
    axis.margin = 0;
    return true;
  }
  // How far the fixed-point taps may stray from the double steps' (see the header).
  const double u = (std::fabs(q0) + lanes * std::fabs(dq)) * std::fabs(invQ) * (1 + 0x1p-40);
  const double bound =
      scale * (u * double(size) + 1) * (2 * lanes + 10) * 0x1p-53 + (lanes + 1) * 0x1p-33;
  if (!(bound < 0x1p-8)) return false;
  axis.start = std::llround(first * 0x1p32);
  axis.step = std::llround(slope * 0x1p32);
  axis.margin = uint32_t(std::ceil(bound * 0x1p32)) + 4;
  return true;
}

bool allowWide = true;

}  // namespace

int ExactTap(double q, double invQ, int size, bool linear) {
  const double position = q * invQ * double(size);
  if (!linear) return int(std::floor(position));
  const double t = position - 0.5, whole = std::floor(t);
  return int(whole) * 256 + int((t - whole) * 256);
}

bool BeginAffineSpan(const SpanTriangle& t, double uq, double vq, int length, AffineSpan& span) {
  const bool linear = t.filter == TextureFilter::Linear;
  span.invQ = t.invQ;
  return BeginAxis(uq, t.u.dx, t.invQ, t.texture.width, linear, length, span.u) &&
         BeginAxis(vq, t.v.dx, t.invQ, t.texture.height, linear, length, span.v);
}

bool HasAffineWideUnit() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide && allowWide;
}

void AllowAffineWideUnit(bool allow) { allowWide = allow; }

AffinePassFn ChooseAffinePass(const SpanTriangle& t) {
  if (!t.textured || !t.affine || t.bytes != 4 || !HasAffineWideUnit()) return nullptr;
  if (t.texture.format != PixelFormat::Argb8888 && t.texture.format != PixelFormat::Xrgb8888)
    return nullptr;
  // Texel offsets are gathered as 32-bit numbers.
  const int64_t extent = int64_t(t.texture.pitch) * t.texture.height;
  if (t.texture.pitch <= 0 || extent >= (int64_t(1) << 31)) return nullptr;
  return ChooseAffinePassWide(t);
}

}  // namespace platform::raster
