#include "platform/null/null_display.h"

#include <cstring>

#include "platform/display/png_writer.h"

namespace platform {

namespace {

// One colour channel of a pixel format, widened to 8 bits as the desktop does.
class ChannelTable {
 public:
  explicit ChannelTable(uint32_t mask) : mask_(mask) {
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift_;
    }
    uint32_t max = mask;
    for (uint32_t v = 0; v <= max && v < 256; ++v)
      wide_[v] = uint8_t(max ? (v * 255 + max / 2) / max : 0);
  }
  uint32_t operator()(uint32_t pixel) const { return wide_[((pixel & mask_) >> shift_) & 0xFF]; }

 private:
  uint32_t mask_;
  int shift_ = 0;
  uint8_t wide_[256] = {};
};

template <typename Pixel>
void ConvertRow(const uint8_t* row, int width, const ChannelTable& red, const ChannelTable& green,
                const ChannelTable& blue, uint32_t* out) {
  for (int x = 0; x < width; ++x) {
    Pixel p;
    std::memcpy(&p, row + size_t(x) * sizeof(Pixel), sizeof(Pixel));
    out[x] = red(p) << 16 | green(p) << 8 | blue(p);
  }
}

// Eight bits a channel in the frame's own order: only the unused byte goes.
template <typename Pixel>
void ConvertRow(const uint8_t* row, int width, uint32_t* out) {
  std::memcpy(out, row, size_t(width) * sizeof(Pixel));
  for (int x = 0; x < width; ++x) out[x] &= 0x00FFFFFF;
}

}  // namespace

bool NullDisplay::SetMode(const DisplayMode& m) {
  modeRequests.push_back(m);
  for (const DisplayMode& offered : modes) {
    if (offered.width == m.width && offered.height == m.height &&
        offered.bitsPerPixel == m.bitsPerPixel &&
        (m.refresh == 0 || offered.refresh == m.refresh)) {
      mode = m;
      return true;
    }
  }
  return false;
}

bool NullDisplay::WaitForVerticalBlank() {
  ++vblankWaits;
  if (failVerticalBlank) return false;
  if (blankRate <= 0 || !clock) return true;
  const uint32_t now = clock->Now();
  // The first blank at or after now; a blank that begins at this very millisecond counts.
  const uint64_t k = (uint64_t(now) * blankRate + 999) / 1000;
  const uint32_t blank = static_cast<uint32_t>(k * 1000 / blankRate);
  if (blank != now) clock->Sleep(blank - now);
  return true;
}

BlitResult NullDisplay::Present(const Surface& back, const Rect& src, const Rect& dest) {
  if (primaryLost || back.IsLost()) return BlitResult::Lost;
  if (src.left < 0 || src.top < 0 || src.right > back.Width() || src.bottom > back.Height() ||
      src.right <= src.left || src.bottom <= src.top)
    return BlitResult::Refused;
  PresentedFrame f;
  f.width = src.right - src.left;
  f.height = src.bottom - src.top;
  f.dest = dest;
  f.rgb.resize(size_t(f.width) * f.height);
  // Every frame of a test is converted, so the channels go through small tables rather than
  // one colour conversion per pixel; the values are those GetPixel gives.
  const PixelMasks m = back.Masks();
  const ChannelTable red(m.red), green(m.green), blue(m.blue);
  int pitch = 0;
  const uint8_t* pixels = back.Lock(pitch);
  const int bytes = back.BytesPerPixel();
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* row = pixels + ptrdiff_t(src.top + y) * pitch + ptrdiff_t(src.left) * bytes;
    uint32_t* out = f.rgb.data() + size_t(y) * f.width;
    if (bytes == 2)
      ConvertRow<uint16_t>(row, f.width, red, green, blue, out);
    else if (m.red == 0xFF0000 && m.green == 0xFF00 && m.blue == 0xFF)
      ConvertRow<uint32_t>(row, f.width, out);
    else
      ConvertRow<uint32_t>(row, f.width, red, green, blue, out);
  }
  if (videoWindows) {
    videoWindows->Compose([&](const VideoPicture& v) {
      f.videos.push_back({v.x, v.y, v.width, v.height,
                          std::vector<uint32_t>(v.pixels, v.pixels + size_t(v.width) * v.height)});
    });
  }
  if (whilePresenting) whilePresenting();
  frames.push_back(std::move(f));
  while (frames.size() > maxFrames && !frames.empty()) frames.pop_front();
  ++presents;
  return BlitResult::Ok;
}

bool PresentedFrame::WritePng(const std::filesystem::path& path) const {
  return WriteRgbPng(path, width, height, rgb);
}

}  // namespace platform
