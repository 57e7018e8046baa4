// The rotating effect blits: inverse mapping of every destination pixel into the source with
// the 360-scaled integer sine and cosine, optionally zoomed, copied or blended.
#include <algorithm>
#include <cmath>

#include "engine.h"
#include "media/draw/effect_blits.h"
#include "media/draw/effect_pixels.h"
#include "media/draw/image_objects.h"

namespace moDraw {

namespace {

using effect::AddOp;
using effect::AlphaOp;
using effect::CopyOp;
using effect::LockedPair;

struct Rotation {
  int x1, y1, x2, y2;
  int angle;
  bool zoomed;
  float zoom;
};

template <typename P, typename Op>
int Rotate(Engine& e, const Rotation& r, int object, int left, int top, int right, int bottom,
           const Op& op) {
  State& d = e.draw;
  platform::Surface* target = d.BackSurface;
  platform::Surface* source = ObjectSurface(e, object);
  if (!target || !source) return 0;

  const int64_t W = int64_t{r.x2} - r.x1, H = int64_t{r.y2} - r.y1;
  const int64_t sw = int64_t{right} - left, sh = int64_t{bottom} - top;
  // The columns and rows of the destination rectangle that may be written.
  const platform::Rect clip = effect::WritableRect(d, *target);
  const int64_t c0 = std::max<int64_t>(0, int64_t{clip.left} - r.x1);
  const int64_t c1 = std::min<int64_t>(W, int64_t{clip.right} - r.x1);
  const int64_t r0 = std::max<int64_t>(0, int64_t{clip.top} - r.y1);
  const int64_t r1 = std::min<int64_t>(H, int64_t{clip.bottom} - r.y1);
  if (c1 <= c0 || r1 <= r0) return 1;
  if (r.zoomed && !(r.zoom > 0 && std::isfinite(r.zoom))) return 1;
  // The source columns and rows that may be read: inside both the rectangle and the surface.
  const int64_t sx0 = std::max<int64_t>(0, -int64_t{left});
  const int64_t sx1 = std::min<int64_t>(sw, source->Width() - int64_t{left});
  const int64_t sy0 = std::max<int64_t>(0, -int64_t{top});
  const int64_t sy1 = std::min<int64_t>(sh, source->Height() - int64_t{top});
  if (sx1 <= sx0 || sy1 <= sy0) return 1;

  LockedPair<P> px;
  if (!px.Lock(*source, *target)) return 0;

  // Any whole-degree angle: the table covers 0 .. 359 and their cosines.
  const int angle = ((r.angle % 360) + 360) % 360;
  const int64_t S = d.RotationSineTable[size_t(angle)];
  const int64_t C = d.RotationSineTable[size_t(angle) + 90];
  const double zoom = r.zoom;
  const int64_t hx = r.zoomed ? TruncToInt(zoom * double(W >> 1)) : W >> 1;
  const int64_t hy = r.zoomed ? TruncToInt(zoom * double(H >> 1)) : H >> 1;
  const int64_t ox = (W - sw) >> 1, oy = (H - sh) >> 1;
  const double inverse = 1.0 / zoom;

  for (int64_t j = r0; j < r1; ++j) {
    int64_t u = (360 - C) * hx + S * hy + c0 * C - j * S;
    int64_t v = (360 - C) * hy - S * hx + c0 * S + j * C;
    P* row = px.TargetRow(r.y1 + j);
    for (int64_t i = c0; i < c1; ++i, u += C, v += S) {
      int64_t sx = u / 360 - ox, sy = v / 360 - oy;
      if (r.zoomed) {
        sx = TruncToInt(inverse * double(sx));
        sy = TruncToInt(inverse * double(sy));
      }
      if (sx < sx0 || sx >= sx1 || sy < sy0 || sy >= sy1) continue;
      if (P s = px.SourceRow(top + sy)[left + sx]) {
        P& to = row[r.x1 + i];
        to = P(op(s, to));
      }
    }
  }
  source->Unlock();
  target->Unlock();
  return 1;
}

}  // namespace

int BlitRotate16(Engine& e, int x1, int y1, int x2, int y2, int angle, int object, int left,
                 int top, int right, int bottom) {
  return Rotate<uint16_t>(e, {x1, y1, x2, y2, angle, false, 1.0f}, object, left, top, right, bottom,
                          CopyOp{});
}
int BlitRotate32(Engine& e, int x1, int y1, int x2, int y2, int angle, int object, int left,
                 int top, int right, int bottom) {
  return Rotate<uint32_t>(e, {x1, y1, x2, y2, angle, false, 1.0f}, object, left, top, right, bottom,
                          CopyOp{});
}

int BlitRotateZoom16(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom, int object,
                     int left, int top, int right, int bottom) {
  return Rotate<uint16_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          CopyOp{});
}
int BlitRotateZoom32(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom, int object,
                     int left, int top, int right, int bottom) {
  return Rotate<uint32_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          CopyOp{});
}

int BlitRotateZoomAlpha16(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                          float alpha, int object, int left, int top, int right, int bottom) {
  return Rotate<uint16_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          AlphaOp(effect::ChannelsOf(e.draw), alpha));
}
int BlitRotateZoomAlpha32(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                          float alpha, int object, int left, int top, int right, int bottom) {
  return Rotate<uint32_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          AlphaOp(effect::ChannelsOf(e.draw), alpha));
}

int BlitRotateZoomAdd16(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                        float factor, int object, int left, int top, int right, int bottom) {
  return Rotate<uint16_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          AddOp{effect::ChannelsOf(e.draw), factor, true});
}
int BlitRotateZoomAdd32(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                        float factor, int object, int left, int top, int right, int bottom) {
  return Rotate<uint32_t>(e, {x1, y1, x2, y2, angle, true, zoom}, object, left, top, right, bottom,
                          AddOp{effect::ChannelsOf(e.draw), factor, true});
}

}  // namespace moDraw
