#pragma once
#include <cstdint>

struct Engine;

// Commands that draw on the back buffer at the moment they run, between the objects drawn
// before and after them in the frame: clears and fills of the whole back buffer, an early
// present, the drawing colour with its lines, boxes and ellipses, the colour keys of the
// scene's images, and two record fields the draw types read (the current source rectangle
// and a label character). Each takes the running object's number and the four arguments of
// its line.

void CmdClearScreen(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdPresent(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdFillScreenRgb(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetDrawRect(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetColorKey(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetDrawColor(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdDrawLine(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdDrawBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdFillBox(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdDrawEllipse(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSetLabelChar(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdDrawBlendLine(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
