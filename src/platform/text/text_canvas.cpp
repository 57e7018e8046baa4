// Text drawn into a caller's pixels: glyph images, backgrounds, underlines, DrawText layout.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/text/font_internal.h"

namespace platform {
namespace {

using font_detail::FontImpl;
using font_detail::Glyph;

// A Windows colour value (red in the low byte) as a pixel of the target.
uint32_t PixelOf(uint32_t colour, int bitsPerPixel) {
  uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  if (bitsPerPixel == 16) return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
  return r << 16 | g << 8 | b;
}

// Pixel coordinates from positions that scripts may have placed anywhere: far outside any
// target, but never outside what an int holds.
int ToPixel(double v) { return int(std::clamp(v, -1073741824.0, 1073741824.0)); }
int ClampInt(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Writes pixels of one colour inside a clip rectangle that lies within the target.
struct Painter {
  const TextTarget& t;
  Rect clip;
  uint32_t pixel;

  void Put(int x, int y) const {
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    uint8_t* p = t.pixels + ptrdiff_t(y) * t.pitch;
    if (t.bitsPerPixel == 16) {
      uint16_t v = uint16_t(pixel);
      std::memcpy(p + 2 * ptrdiff_t(x), &v, 2);
    } else {
      std::memcpy(p + 4 * ptrdiff_t(x), &pixel, 4);
    }
  }

  // The rectangle [x0, x1) x [y0, y1) in the coordinates of a baseline starting at `o`
  // with direction u and downward normal v; a pixel belongs to it when its centre does.
  void FillLocal(double ox, double oy, double ux, double uy, double x0, double x1, double y0,
                 double y1) const {
    if (x1 <= x0 || y1 <= y0) return;
    if (ux == 1 && uy == 0) {
      // Upright: the pixels whose centres lie in the rectangle, row by row.
      int left = std::max(clip.left, ToPixel(std::ceil(ox + x0 - 0.5)));
      int right = std::min(clip.right, ToPixel(std::ceil(ox + x1 - 0.5)));
      int top = std::max(clip.top, ToPixel(std::ceil(oy + y0 - 0.5)));
      int bottom = std::min(clip.bottom, ToPixel(std::ceil(oy + y1 - 0.5)));
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) Put(x, y);
      return;
    }
    double vx = -uy, vy = ux;
    double cx[4], cy[4];
    const double lx[4] = {x0, x1, x0, x1}, ly[4] = {y0, y0, y1, y1};
    for (int k = 0; k < 4; ++k) {
      cx[k] = ox + lx[k] * ux + ly[k] * vx;
      cy[k] = oy + lx[k] * uy + ly[k] * vy;
    }
    int left = std::max(clip.left, ToPixel(std::floor(*std::min_element(cx, cx + 4))));
    int right = std::min(clip.right, ToPixel(std::ceil(*std::max_element(cx, cx + 4))));
    int top = std::max(clip.top, ToPixel(std::floor(*std::min_element(cy, cy + 4))));
    int bottom = std::min(clip.bottom, ToPixel(std::ceil(*std::max_element(cy, cy + 4))));
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        double px = x + 0.5 - ox, py = y + 0.5 - oy;
        double a = px * ux + py * uy, b = px * vx + py * vy;
        if (a >= x0 && a < x1 && b >= y0 && b < y1) Put(x, y);
      }
  }

  void Blit(const Glyph& g, int x, int y) const {
    // Whole glyph outside the clip: nothing to test pixel by pixel.
    if (x >= clip.right || y >= clip.bottom || x + g.width <= clip.left || y + g.rows <= clip.top)
      return;
    for (int row = 0; row < g.rows; ++row)
      for (int col = 0; col < g.width; ++col)
        if (g.Set(col, row)) Put(x + col, y + row);
  }
};

Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

}  // namespace

void TextCanvas::DrawLine(int x, int y, std::string_view text, const Rect& clip) {
  auto* font = static_cast<FontImpl*>(font_.get());
  if (!font || !target_.pixels || clip.right <= clip.left || clip.bottom <= clip.top) return;
  const FontMetrics& m = font->Metrics();
  // The baseline runs along u; v points from it down to the descent.
  double ux = std::cos(font->Angle()), uy = -std::sin(font->Angle());
  if (!font->Rotated()) ux = 1, uy = 0;
  double vx = -uy, vy = ux;
  double ox = x + m.ascent * vx, oy = y + m.ascent * vy;
  int width = font->TextWidth(text);
  // Text that cannot reach the clip rectangle from where it starts draws nothing.
  double reach = double(width) + m.height + 2;
  if (ox + reach < clip.left || ox - reach > clip.right || oy + reach < clip.top ||
      oy - reach > clip.bottom)
    return;

  Painter back{target_, clip, PixelOf(bkColour_, target_.bitsPerPixel)};
  if (!transparent_) back.FillLocal(ox, oy, ux, uy, 0, width, -m.ascent, m.descent);

  Painter ink{target_, clip, PixelOf(textColour_, target_.bitsPerPixel)};
  double pen = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = Cp932CharLength(text.substr(i));
    const Glyph& g = font->GlyphOf(text.substr(i, n));
    int gx = ToPixel(std::round(ox + pen * ux)), gy = ToPixel(std::round(oy + pen * uy));
    ink.Blit(g, gx + g.left, gy - g.top);
    // Simulated bold strikes the glyph a second time one pixel along the baseline.
    if (font->Bold())
      ink.Blit(g, ToPixel(std::round(ox + (pen + 1) * ux)) + g.left,
               ToPixel(std::round(oy + (pen + 1) * uy)) - g.top);
    pen += g.advance;
    i += n;
  }
  if (font->Underline()) {
    double top = font->UnderlineOffset();
    ink.FillLocal(ox, oy, ux, uy, 0, width, top, top + font->UnderlineThickness());
  }
}

void TextCanvas::TextOut(int x, int y, std::string_view cp932) {
  DrawLine(x, y, cp932, Rect{0, 0, target_.width, target_.height});
}

int TextCanvas::DrawText(std::string_view cp932, Rect& rect, uint32_t format) {
  auto* font = static_cast<FontImpl*>(font_.get());
  if (!font) return 0;
  const bool wordBreak = format & kDtWordBreak;
  std::vector<TextLine> lines =
      BreakTextLines(cp932, ClampInt(int64_t(rect.right) - rect.left), wordBreak,
                     [font](std::string_view ch) { return font->GlyphOf(ch).advance; });
  const int lineHeight = font->Metrics().height;
  const int total = ClampInt(int64_t(lines.size()) * lineHeight);

  if (format & kDtCalcRect) {
    int widest = 0;
    for (const TextLine& l : lines) widest = std::max(widest, l.width);
    rect.right = ClampInt(int64_t(rect.left) + widest);
    rect.bottom = ClampInt(int64_t(rect.top) + total);
    return total;
  }

  Rect bounds{0, 0, target_.width, target_.height};
  Rect clip = format & kDtNoClip ? bounds : Intersect(bounds, rect);
  int64_t y = rect.top;
  for (const TextLine& l : lines) {
    size_t end = l.end;
    if (wordBreak)
      while (end > l.begin && cp932[end - 1] == ' ') --end;
    int64_t x = rect.left;
    if (format & kDtCenter)
      x = rect.left + (int64_t(rect.right) - rect.left - l.width) / 2;
    else if (format & kDtRight)
      x = int64_t(rect.right) - l.width;
    if (y > clip.bottom) break;  // the lines below cannot show
    DrawLine(ClampInt(x), ClampInt(y), cp932.substr(l.begin, end - l.begin), clip);
    y += lineHeight;
  }
  return total;
}

}  // namespace platform
