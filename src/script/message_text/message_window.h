#pragma once
#include <cstdint>

#include "script/message_text/message_block.h"

struct Engine;
struct ObjectRecord;

namespace message_text {

// What the window object supplies: its images and its text area, in the image's own pixels.
struct MessageWindow {
  int32_t display = 0;     // the scene image the window shows; 0 none
  int32_t copy = 0;        // its working copy: the typed text of the page on colour 0
  int32_t background = 0;  // with a background, the working copy of the next scene image
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // `cHitX1` ... `cHitY2`
  int32_t cellWidth = 0, cellHeight = 0;   // the extent of every whole-image copy
  int64_t drawY2 = 0;                      // `dDrawY2`: the limit of scrolling
  float screenX = 0, screenY = 0;          // `cXnpos`, `cYnpos`

  // The rows below the text area inside the current frame.
  int64_t Margin() const { return drawY2 - y2; }
};

// The window's area and display image; its copies are loaded by LoadCopies.
MessageWindow WindowOf(Engine& e, const ObjectRecord& o);
// The working copies, loaded when they are missing: at a page start always, in the middle of a
// page (after a load or a relaunch) unless a load of that copy has failed in this scene, so a
// copy that cannot load is reported once a page.
void LoadCopies(Engine& e, const ObjectRecord& o, bool background, bool pageStart,
                MessageWindow& w);

// A fresh page: the display image and the working copy cleared to colour 0.
void ClearPage(Engine& e, const MessageWindow& w);
// Moves the working copy's text area up by `step` rows and shows the whole copy.
void ScrollPage(Engine& e, const MessageWindow& w, int32_t step);
// Shows the text area of the working copy on the display image (over the background).
void ShowTextArea(Engine& e, const MessageWindow& w);

}  // namespace message_text
