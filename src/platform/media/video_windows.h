#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// The picture a video window shows now: `width` x `height` pixels 0x00RRGGBB in top-down
// rows, at (x, y) of the main window's client area.
struct VideoPicture {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  const uint32_t* pixels = nullptr;
};

// A film's window: a child of the main window that clips its siblings, shown while its graph
// plays or is paused.
class VideoWindow {
 public:
  virtual ~VideoWindow() = default;
  virtual bool Shown() const = 0;
  // The picture of this moment, decoded now if need be; false when there is none.
  virtual bool CurrentPicture(VideoPicture& out) = 0;
};

// The video windows of the main window, oldest first. The display lays the shown ones over
// the game picture as it presents it (main thread), later windows over earlier ones; the
// back buffer never holds them.
class VideoWindows {
 public:
  void Add(VideoWindow* w) { windows_.push_back(w); }
  void Remove(VideoWindow* w) { std::erase(windows_, w); }
  void Compose(const std::function<void(const VideoPicture&)>& show) {
    for (VideoWindow* w : windows_) {
      VideoPicture p;
      if (w->Shown() && w->CurrentPicture(p) && p.pixels && p.width > 0 && p.height > 0) show(p);
    }
  }

 private:
  std::vector<VideoWindow*> windows_;
};

}  // namespace platform
