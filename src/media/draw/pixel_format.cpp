/*
 * Turns the back buffer's channel masks into shifts and maxima in State. ColorToPixel reads these,
 * so DerivePixelFormat must run first; the sine table does not depend on the format.
 */
#include "media/draw/pixel_format.h"

#include <cmath>

#include "common/numeric.h"

namespace moDraw {

namespace {
void Channel(uint32_t mask, uint32_t& max, uint16_t& shift, uint16_t& shift5) {
  shift = 0;
  // A zero mask would otherwise shift forever; it yields maximum and shift 0.
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  max = mask;
  // A six-bit channel gets one extra shift, so a five-bit value fills its upper bits.
  shift5 = uint16_t(max == 63 ? shift + 1 : shift);
}
}  // namespace

void DerivePixelFormat(State& d, const platform::PixelMasks& m) {
  Channel(m.red, d.RedMax, d.RedShift, d.Red5Shift);
  Channel(m.green, d.GreenMax, d.GreenShift, d.Green5Shift);
  Channel(m.blue, d.BlueMax, d.BlueShift, d.Blue5Shift);
  // Masks a pixel shifted right by one, dropping bits that crossed into the neighbouring channel:
  // 0x7BEF for 5-6-5.
  d.HalfPixelMask = (d.RedMax >> 1) << d.RedShift | (d.GreenMax >> 1) << d.GreenShift |
                    (d.BlueMax >> 1) << d.BlueShift;
  d.HalfPixelMask2 = d.HalfPixelMask | d.HalfPixelMask << 16;
  d.WhitePixel = d.RedMax << d.RedShift | d.GreenMax << d.GreenShift | d.BlueMax << d.BlueShift;
}

void FillRotationSineTable(State& d) {
  constexpr double kDegree = 3.14159265358979323846 / 180.0;
  for (size_t i = 0; i < d.RotationSineTable.size(); ++i)
    d.RotationSineTable[i] = TruncToInt(std::sin(double(i) * kDegree) * 360.0);
}

uint32_t ColorToPixel(const State& d, uint32_t c) {
  uint32_t r = c & 0xFF, g = c >> 8 & 0xFF, b = c >> 16 & 0xFF;
  // Scaling by max + 1 keeps full intensity exact: 255 * 32 >> 8 = 31.
  return ((r * (d.RedMax + 1)) >> 8) << d.RedShift | ((g * (d.GreenMax + 1)) >> 8) << d.GreenShift |
         ((b * (d.BlueMax + 1)) >> 8) << d.BlueShift;
}

}  // namespace moDraw
