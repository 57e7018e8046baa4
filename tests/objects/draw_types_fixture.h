#pragma once
#include <string>
#include <vector>

#include "media/draw/draw_fixture.h"
#include "objects/draw_frame.h"
#include "objects/draw_table.h"

// A started display, a scene whose image table holds the images a test makes, one sprite
// (object 0) and the draw table filled for the display's depth.
class DrawTypeTest {
 public:
  explicit DrawTypeTest(int bits = 32, int width = 48, int height = 32) : t_(bits) {
    ok_ = t_.Start(width, height);
    e().shell.ScreenWidth = width;
    e().shell.ScreenHeight = height;
    e().script.sColor = bits == 32 ? 1 : 0;
    e().objects.ObjectTable.resize(3);
    InitDrawTable(e());
  }
  bool started() const { return ok_; }
  Engine& e() { return t_.e(); }
  ObjectRecord& sprite(int k = 0) { return e().objects.ObjectTable[size_t(k)]; }

  // Scene image k's plain image and its working copy, both with pixels from `pixel`.
  template <typename F>
  void AddImage(int w, int h, F pixel) {
    plain_.push_back(t_.MakeObject(w, h, pixel));
    copies_.push_back(t_.MakeObject(w, h, pixel));
    auto& table = e().scene.SceneImageTable;
    table = plain_;
    table.insert(table.end(), copies_.begin(), copies_.end());
    e().scene.ImageCount = int32_t(plain_.size());
  }
  // The square work image of the stretch types, keyed on pixel 0.
  void AddWorkImage() {
    e().draw.WorkImage = moDraw::CreateObject(e(), e().shell.ScreenWidth, e().shell.ScreenWidth,
                                              moDraw::kSystemMemory);
    e().draw.WorkImageSide = e().shell.ScreenWidth;
  }

  // Sprite k as a DrawType of scene image 0 with the frame (x1, y1)-(x2, y2) at (x, y).
  ObjectRecord& Place(int k, int type, float x, float y, int x1, int y1, int x2, int y2) {
    ObjectRecord& o = sprite(k);
    o.Set(field::dDrawFn, type);
    o.Set(field::dBMPID, 0);
    o.Set(field::dXdwpos, x);
    o.Set(field::dYdwpos, y);
    o.Set(field::dDrawX1, x1);
    o.Set(field::dDrawY1, y1);
    o.Set(field::dDrawX2, x2);
    o.Set(field::dDrawY2, y2);
    o.Set(field::CellWidth, x2 - x1);
    o.Set(field::CellHeight, y2 - y1);
    return o;
  }
  void Draw(int k = 0) { CallDrawRoutine(e(), k); }
  void Clear() { moDraw::ClearScreen(e()); }

  std::string Picture() { return t_.Picture(e().shell.ScreenWidth, e().shell.ScreenHeight); }
  uint32_t Pixel(int x, int y) { return t_.back().RawPixel(x, y); }

  // The rows of column x that hold anything.
  std::vector<int> RowsAt(int x) {
    std::vector<int> rows;
    for (int y = 0; y < e().shell.ScreenHeight; ++y)
      if (Pixel(x, y) != 0) rows.push_back(y);
    return rows;
  }
  // The bounding box (left, top, right, bottom; exclusive) of everything drawn, or all -1.
  std::array<int, 4> Drawn() {
    std::array<int, 4> b{-1, -1, -1, -1};
    for (int y = 0; y < e().shell.ScreenHeight; ++y)
      for (int x = 0; x < e().shell.ScreenWidth; ++x) {
        if (Pixel(x, y) == 0) continue;
        if (b[0] < 0) b = {x, y, x + 1, y + 1};
        b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
      }
    return b;
  }

 private:
  DrawTest t_;
  bool ok_ = false;
  std::vector<int32_t> plain_, copies_;
};

// Rows lo to hi, both included.
inline std::vector<int> Span(int lo, int hi) {
  std::vector<int> v;
  for (int y = lo; y <= hi; ++y) v.push_back(y);
  return v;
}
inline std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
