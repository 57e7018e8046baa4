#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "media/draw/draw_fixture.h"
#include "media/draw/pixel_format.h"
#include "script/command_table.h"
#include "script/variables.h"
#include "shell/scene_load_turn.h"

// A display of 64 x 48 at 16 or 32 bits with the scene's screen rectangle covering it, the
// script tables filled and a table of 8 objects: object 1 is the running object, an active
// sprite at the origin. Commands run straight from the command table.
class DrawingFixture {
 public:
  static constexpr int kRunner = 1;
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;
  static constexpr int kObjects = 8;

  explicit DrawingFixture(int bits) : t_(bits) {
    started_ = t_.Start(kWidth, kHeight);
    e().shell.ScreenWidth = kWidth;
    e().shell.ScreenHeight = kHeight;
    e().script.sColor = bits == 32 ? 1 : 0;
    InitVarGetterTable(e());
    InitVarSetterTable(e());
    InitCommandTable(e());
    e().objects.ObjectTable.assign(kObjects + 1, {});
    Obj(kRunner).SetKind(kKindSprite);
    Obj(kRunner).SetState(kStateActive);
    SetScreen(0, 0, kWidth, kHeight);
  }

  bool started() const { return started_; }
  Engine& e() { return t_.e(); }
  DrawTest& draw() { return t_; }
  platform::Surface& back() { return t_.back(); }
  ObjectRecord& Obj(int n) { return *e().objects.At(n); }

  // The scene's screen rectangle, applied as a scene load applies it.
  void SetScreen(int left, int top, int right, int bottom) {
    e().objects.Screen.Left = left;
    e().objects.Screen.Top = top;
    e().objects.Screen.Right = right;
    e().objects.Screen.Bottom = bottom;
    ApplySceneClip(e());
  }

  // User float k of the running object, as a slot argument.
  static int32_t F(int k) { return FindVariable("f0") + k; }
  void SetF(int k, double v, int object = kRunner) { SetVar(e(), object, F(k), v); }

  void Run(int op, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0) {
    e().script.CommandTable[size_t(op)](e(), kRunner, a1, a2, a3, a4);
  }
  // A shape command over the four corner values, held in f0 to f3.
  void Shape(int op, double x1, double y1, double x2, double y2) {
    SetF(0, x1);
    SetF(1, y1);
    SetF(2, x2);
    SetF(3, y2);
    Run(op, F(0), F(1), F(2), F(3));
  }

  // The back buffer's pixel value of a 0x00BBGGRR colour.
  uint32_t PixelOf(uint32_t colour) { return moDraw::ColorToPixel(e().draw, colour); }

  using Points = std::set<std::pair<int, int>>;
  // The pixels that are not 0.
  Points Drawn() {
    Points p;
    for (int y = 0; y < back().Height(); ++y)
      for (int x = 0; x < back().Width(); ++x)
        if (back().RawPixel(x, y) != 0) p.insert({x, y});
    return p;
  }
  // The pixels whose value is not `background`.
  Points DrawnOver(uint32_t background) {
    Points p;
    for (int y = 0; y < back().Height(); ++y)
      for (int x = 0; x < back().Width(); ++x)
        if (back().RawPixel(x, y) != background) p.insert({x, y});
    return p;
  }

 private:
  DrawTest t_;
  bool started_ = false;
};

// The pixels of a horizontal or vertical run, both ends included.
inline DrawingFixture::Points Segment(int x1, int y1, int x2, int y2) {
  DrawingFixture::Points p;
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) p.insert({x, y});
  return p;
}
inline DrawingFixture::Points operator+(DrawingFixture::Points a, const DrawingFixture::Points& b) {
  a.insert(b.begin(), b.end());
  return a;
}
inline std::string Describe(const DrawingFixture::Points& p) {
  std::string s;
  for (const auto& [x, y] : p) s += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
  return s;
}
