#pragma once
#include "media/draw/draw_state.h"

struct Engine;

// Line-by-line and tiled drawing of an image-object rectangle; the moving state lives in the
// drawing object's raster words and advances with the frame time.
namespace moDraw {

void BltWave(Engine& e, int x, int y, int amplitude, int period, float speed, int object, int left,
             int top, int right, int bottom, RasterWords& state, int mode);
void BltWaveFill(Engine& e, int x, int y, int amplitude, int period, float speed, int object,
                 int left, int top, int right, int bottom, RasterWords& state, int mode);
void BltJitterFill(Engine& e, int x, int y, int amplitude, int object, int left, int top, int right,
                   int bottom);
void BltTile(Engine& e, float speedX, float speedY, float offsetX, float offsetY, int object,
             int left, int top, int right, int bottom, RasterWords& state);
void BltTileWork(Engine& e, float speedX, float speedY, float offsetX, float offsetY, int object,
                 int left, int top, int right, int bottom, RasterWords& state);
void BltRoll(Engine& e, int x, int y, int direction, float speed, int object, int left, int top,
             int right, int bottom, RasterWords& state);

}  // namespace moDraw
