#pragma once
#include <string>

#include "media/draw/draw_fixture.h"
#include "media/draw/effect_blits.h"

// A started display of the given depth whose back buffer starts filled with one pixel value.
class EffectTest : public DrawTest {
 public:
  EffectTest(int bits, int w, int h, uint32_t fill = 0) : DrawTest(bits), w_(w), h_(h) {
    ok_ = Start(w, h);
    if (ok_) back().Fill({0, 0, w, h}, fill);
  }
  bool started() const { return ok_; }

  // The back buffer's rectangle (x, y, w x h) as rows of text, as Picture shows the whole.
  std::string Region(int x, int y, int w, int h) {
    std::string out;
    for (int j = y; j < y + h; ++j) {
      for (int i = x; i < x + w; ++i) {
        uint32_t v = back().RawPixel(i, j);
        out += v == 0 ? '.' : "0123456789abcdef"[v & 15];
      }
      out += '\n';
    }
    return out;
  }
  std::string Whole() { return Region(0, 0, w_, h_); }

  // An image whose pixels are read from rows of text: '.' is 0, a hexadecimal digit its value,
  // 'g' 16.
  int ImageFromText(const std::vector<std::string>& rows) {
    int w = int(rows[0].size()), h = int(rows.size());
    return MakeObject(w, h, [&](int x, int y) -> uint32_t {
      char c = rows[size_t(y)][size_t(x)];
      if (c == '.') return 0;
      if (c == 'g') return 16;
      return uint32_t(std::stoul(std::string(1, c), nullptr, 16));
    });
  }

 private:
  int w_, h_;
  bool ok_ = false;
};
