#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "harness/temp_dir.h"
#include "media/draw/mo_draw.h"
#include "platform/null/null_platform.h"

// An engine on the null platform with its display started in a window (or full screen) of
// the given size and colour depth, and a game folder to put picture files in.
class DrawTest {
 public:
  explicit DrawTest(int bits = 32, bool fullScreen = false) {
    platform_ = std::make_unique<platform::NullPlatform>(dir_.path());
    platform_->nullWindow().desktop.bitsPerPixel = bits;
    engine_ = std::make_unique<Engine>(*platform_);
    e().shell.FullScreenFlag = fullScreen ? 1 : 0;
    e().draw.ColorDepth = bits;
  }
  bool Start(int width = 64, int height = 48) { return moDraw::Screen(e(), width, height, 1) == 1; }

  Engine& e() { return *engine_; }
  platform::NullPlatform& platform() { return *platform_; }
  platform::NullDisplay& display() { return platform_->nullDisplay(); }
  std::vector<platform::NullDialog::Box>& boxes() { return platform_->nullDialog().boxes; }
  platform::Surface& back() { return *e().draw.BackBuffer; }

  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir_.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  // A created object of w x h whose pixels are given by `pixel(x, y)` (raw values).
  template <typename F>
  int MakeObject(int w, int h, F pixel) {
    int id = moDraw::CreateObject(e(), w, h, moDraw::kSystemMemory);
    platform::Surface* s = moDraw::ObjectSurface(e(), id);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) s->SetRawPixel(x, y, pixel(x, y));
    return id;
  }

  // The back buffer's raw pixels as rows of text, one character a pixel: '.' for 0, else
  // the low hexadecimal digit of the value.
  std::string Picture(int w, int h) {
    std::string out;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint32_t v = back().RawPixel(x, y);
        out += v == 0 ? '.' : "0123456789abcdef"[v & 15];
      }
      out += '\n';
    }
    return out;
  }

 private:
  TempDir dir_;
  std::unique_ptr<platform::NullPlatform> platform_;
  std::unique_ptr<Engine> engine_;
};

// Little-endian byte builder for synthetic files.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint32_t v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
};

// A 24-bit bottom-up BMP of w x h from 0x00RRGGBB pixels (top-down rows).
inline std::vector<uint8_t> MakeBmp24(int w, int h, const std::vector<uint32_t>& rgb) {
  int stride = (w * 3 + 3) & ~3;
  Bytes f;
  f.u8('B').u8('M').u32(54 + stride * h).u32(0).u32(54);
  f.u32(40).u32(w).u32(h).u16(1).u16(24).u32(0).u32(stride * h).u32(2835).u32(2835).u32(0).u32(0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      uint32_t c = rgb[size_t(y * w + x)];
      f.u8(c).u8(c >> 8).u8(c >> 16);
    }
    for (int p = w * 3; p < stride; ++p) f.u8(0);
  }
  return f.b;
}
