#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/display/display.h"

namespace platform {

// One presented frame: the source rectangle of the back buffer as 0x00RRGGBB pixels, the
// rectangle it was shown in, and the video windows laid over it.
struct PresentedFrame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // top-down rows
  Rect dest;

  uint32_t At(int x, int y) const { return rgb[size_t(y) * width + x]; }

  // A video window shown over the picture: where in the client area, and what it showed.
  struct Video {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int px, int py) const { return rgb[size_t(py) * width + px]; }
  };
  std::vector<Video> videos;  // bottom first
  // Writes the frame as an 8-bit RGB PNG; false on a write error.
  bool WritePng(const std::filesystem::path& path) const;
};

// The null display: modes from a preset list, every presented frame kept for the test (the
// newest `maxFrames` of them), failures a test can ask for.
class NullDisplay : public Display {
 public:
  bool Open(bool fullScreen) override {
    ++openCalls;
    opened = !failOpen;
    this->fullScreen = fullScreen;
    return opened;
  }
  bool SetMode(const DisplayMode& mode) override;
  void RestoreMode() override { modeRestored = true; }
  uint64_t FreeVideoMemory() override { return freeVideoMemory; }
  bool CanStretch() override { return canStretch; }
  bool Has3D() override { return has3D; }
  // With a blank rate the wait sleeps the clock until the next blank; without one the
  // blank is there at once.
  bool WaitForVerticalBlank() override;
  int RefreshRate() override { return blankRate ? blankRate : 60; }
  BlitResult Present(const Surface& back, const Rect& src, const Rect& dest) override;
  bool PrimaryLost() override { return primaryLost; }
  void RestorePrimary() override {
    primaryLost = false;
    ++primaryRestores;
  }
  void Close() override { closed = true; }

  // Test controls.
  std::vector<DisplayMode> modes{{640, 480, 16, 60}, {640, 480, 32, 60},  {800, 600, 16, 60},
                                 {800, 600, 32, 60}, {1024, 768, 16, 60}, {1024, 768, 32, 60}};
  bool failOpen = false;
  bool failVerticalBlank = false;
  bool canStretch = true;
  bool has3D = true;
  bool primaryLost = false;
  uint64_t freeVideoMemory = 64u << 20;
  // Runs inside every present that shows a frame: a test makes presents cost time.
  std::function<void()> whilePresenting;
  // Blanks this many times a second on `clock`, the k-th at the whole millisecond
  // k x 1000 / rate (0: at once, reported as 60 Hz). The platform sets the clock.
  int blankRate = 0;
  Clock* clock = nullptr;
  size_t maxFrames = 16;

  // Records.
  int openCalls = 0;
  bool opened = false;
  bool fullScreen = false;
  bool closed = false;
  bool modeRestored = false;
  std::vector<DisplayMode> modeRequests;  // every SetMode, in order
  DisplayMode mode;                       // the mode last set
  int vblankWaits = 0;
  int primaryRestores = 0;
  int presents = 0;  // every successful present, also those no longer kept
  std::deque<PresentedFrame> frames;
};

}  // namespace platform
