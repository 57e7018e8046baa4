#include "platform/null/null_display.h"

#include "platform/png_writer.h"

namespace platform {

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
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      uint32_t c = back.GetPixel(src.left + x, src.top + y);  // 0x00BBGGRR
      f.rgb[size_t(y) * f.width + x] = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    }
  if (videoWindows) {
    videoWindows->Compose([&](const VideoPicture& v) {
      f.videos.push_back({v.x, v.y, v.width, v.height,
                          std::vector<uint32_t>(v.pixels, v.pixels + size_t(v.width) * v.height)});
    });
  }
  frames.push_back(std::move(f));
  while (frames.size() > maxFrames && !frames.empty()) frames.pop_front();
  ++presents;
  return BlitResult::Ok;
}

bool PresentedFrame::WritePng(const std::filesystem::path& path) const {
  return WriteRgbPng(path, width, height, rgb);
}

}  // namespace platform
