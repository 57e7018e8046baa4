#pragma once
#include <cstdint>

#include "platform/display/surface.h"
#include "platform/media/video_windows.h"
#include "platform/window/window.h"

namespace platform {

struct DisplayMode {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int refresh = 0;  // 0: the driver's default
};

// The display device: the screen the back buffer is shown on. The system draws only into
// software surfaces; the display takes one finished back buffer a frame and shows it, scaled
// from the source rectangle onto the destination rectangle (client-area coordinates).
class Display {
 public:
  virtual ~Display() = default;

  // Takes the device for the main window, full screen or in a window. False: no device.
  virtual bool Open(bool fullScreen) = 0;
  // Full screen: switches to the mode; false when the device cannot show it.
  virtual bool SetMode(const DisplayMode& mode) = 0;
  // Puts the desktop's own mode back (after SetMode).
  virtual void RestoreMode() = 0;
  // Free display memory in bytes (0 means the driver reports none).
  virtual uint64_t FreeVideoMemory() = 0;
  // Whether the device scales blits itself, and whether it has a 3D rasterizer.
  virtual bool CanStretch() = 0;
  virtual bool Has3D() = 0;
  // Waits for the start of the vertical blank; false when the wait failed.
  virtual bool WaitForVerticalBlank() = 0;
  // How many vertical blanks the screen shows a second, as its mode reports (0: unknown).
  virtual int RefreshRate() = 0;
  // Shows `src` of the back buffer in `dest`. Lost when the screen itself was taken away.
  virtual BlitResult Present(const Surface& back, const Rect& src, const Rect& dest) = 0;
  // The screen's own surface: lost when the desktop took it away, restored on request.
  virtual bool PrimaryLost() = 0;
  virtual void RestorePrimary() = 0;
  // Lets go of the device.
  virtual void Close() = 0;

  // The video windows laid over the picture at every present (none when null).
  VideoWindows* videoWindows = nullptr;
};

}  // namespace platform
