#pragma once
#include "platform/window/window.h"

struct Engine;

// Windows' classic frame metrics, used to place a captioned window so that its client area
// is centred as the original placed it.
struct FrameMetrics {
  int cxEdge = 2, cyEdge = 2;
  int cxDialogFrame = 3, cyDialogFrame = 3;
  int cxBorder = 1, cyBorder = 1;
  int cyCaption = 19;
};

// Chooses full screen or a window from the "-wm" option, the settings and (when asked for)
// the player's answer; fills the shell's mode, client and display sizes and `sScreen`,
// `sColor`.
void ChooseDisplayMode(Engine& e, const platform::DesktopInfo& desktop);

// The main window for the chosen mode: a popup covering the desktop, or a captioned window
// centred on it.
platform::WindowSpec MakeWindowSpec(const Engine& e, const platform::DesktopInfo& desktop,
                                    const FrameMetrics& m = {});
