#pragma once
#include "engine.h"
#include "media/draw/mo_draw.h"
#include "platform/null/null_platform.h"

// The engine on the null platform with a 640 x 480 windowed display of `bits` bits a pixel,
// as the drawing benchmarks start it.
struct BenchScreen {
  explicit BenchScreen(int bits) : platform("."), e(platform) {
    platform.nullWindow().desktop.bitsPerPixel = bits;
    e.shell.FullScreenFlag = 0;
    e.draw.ColorDepth = bits;
    e.script.sColor = bits == 32 ? 1 : 0;
    started = moDraw::Screen(e, 640, 480, 1) == 1;
  }

  platform::NullPlatform platform;
  Engine e;
  bool started = false;
};
