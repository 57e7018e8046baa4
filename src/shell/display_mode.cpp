#include "shell/display_mode.h"

#include "engine.h"
#include "media/error_box.h"

namespace {

void UseWindow(ShellState& sh, int width, int height) {
  sh.WindowClientWidth = width;
  sh.WindowClientHeight = height;
}

// Mode 2, also taken by a "No" answer and by scaled modes that do not fit: a window of the
// screen size; a width of -1 asks for a borderless window covering the desktop. The screen
// then takes the size it is shown at, so that the work image and everything placed against
// the screen's size see real numbers.
void PlainWindow(Engine& e, const platform::DesktopInfo& desktop) {
  ShellState& sh = e.shell;
  if (sh.ScreenWidth == -1) {
    if (e.shell.DesktopBitDepth >= 16) {
      sh.DesktopSizeWindow = 1;
      UseWindow(sh, desktop.width, desktop.height);
    } else {
      sh.FullScreenFlag = 1;
      UseWindow(sh, 640, 480);
    }
    sh.ScreenWidth = sh.WindowClientWidth;
    sh.ScreenHeight = sh.WindowClientHeight;
    return;
  }
  UseWindow(sh, sh.ScreenWidth, sh.ScreenHeight);
}

// A desktop-size width in full screen or a scaled window stands for the desktop's size.
void ResolveDesktopSize(ShellState& sh, const platform::DesktopInfo& desktop) {
  if (sh.ScreenWidth != -1) return;
  sh.ScreenWidth = desktop.width;
  sh.ScreenHeight = desktop.height;
}

}  // namespace

void ChooseDisplayMode(Engine& e, const platform::DesktopInfo& desktop) {
  ShellState& sh = e.shell;
  int mode = sh.OptWindowMode;
  if (mode == 0) {
    if (sh.AskFullScreen == 1)
      mode = AskYesNo(e, "フルスクリーンモードで起動しますか？") ? 1 : 2;
    else
      mode = 1;
  }
  if (mode == 1) {
    ResolveDesktopSize(sh, desktop);
    e.script.sScreen = 1;
    sh.FullScreenFlag = 1;
    return;
  }

  e.script.sScreen = 0;
  sh.FullScreenFlag = 0;
  sh.DesktopSizeWindow = 0;
  e.script.sColor = sh.DesktopBitDepth == 32 ? 1 : 0;

  if (mode >= 3 && mode <= 5) {
    int k = mode - 1;
    int w = sh.ScreenWidth == -1 ? desktop.width : sh.ScreenWidth;
    int h = sh.ScreenWidth == -1 ? desktop.height : sh.ScreenHeight;
    if (k * w < desktop.width && k * h < desktop.height) {
      ResolveDesktopSize(sh, desktop);
      sh.DisplayWidth = k * w;
      sh.DisplayHeight = k * h;
      UseWindow(sh, k * w, k * h);
      return;
    }
    PlainWindow(e, desktop);
    return;
  }
  if (mode == 6 || mode == 7) {
    ResolveDesktopSize(sh, desktop);
    int d = mode == 6 ? 2 : 4;
    sh.DisplayWidth = sh.ScreenWidth / d;
    sh.DisplayHeight = sh.ScreenHeight / d;
    UseWindow(sh, sh.DisplayWidth, sh.DisplayHeight);
    return;
  }
  PlainWindow(e, desktop);
}

platform::WindowSpec MakeWindowSpec(const Engine& e, const platform::DesktopInfo& desktop,
                                    const FrameMetrics& m) {
  const ShellState& sh = e.shell;
  platform::WindowSpec spec;
  spec.captionUtf8 = kCaption;
  if (sh.FullScreenFlag || sh.DesktopSizeWindow) {
    spec.popup = true;
    spec.fullScreen = sh.FullScreenFlag != 0;
    spec.x = 0;
    spec.y = 0;
    spec.clientWidth = desktop.width;
    spec.clientHeight = desktop.height;
    return spec;
  }
  int cw = sh.WindowClientWidth, ch = sh.WindowClientHeight;
  spec.clientWidth = cw;
  spec.clientHeight = ch;
  spec.x = (desktop.width - cw - m.cxBorder - m.cxEdge - m.cxDialogFrame) / 2;
  spec.y = (desktop.height - ch - m.cyCaption - m.cyEdge - m.cyBorder - m.cyDialogFrame) / 2;
  return spec;
}
