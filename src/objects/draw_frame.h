#pragma once
#include <cstdint>

#include "media/draw/draw_state.h"
#include "objects/object_record.h"

struct Engine;

// What the draw types share: the draw position, the images of the scene image number, the
// half-frame rule and the raster words kept in the record.

// The draw position a caller stores: lowered by 0.999 when negative, so that the truncation
// of DrawCoordinate rounds it down.
float LoweredDrawPosition(float position);
// A draw position as the pixel the draw types use: truncated toward zero.
int32_t DrawCoordinate(float position);
// Both steps at once on a position in double precision: lowered by 0.999 when negative, then
// truncated toward zero (saturating at the 32-bit range).
int32_t DrawPixel(double position);

// The plain image object and the working copy of the object's dBMPID; 0 when the number is
// outside the scene's images (text windows use negative ones) or the image is missing.
int PlainImage(const Engine& e, const ObjectRecord& o);
int WorkingCopy(const Engine& e, const ObjectRecord& o);

// The half-rate pairs: A draws on frames with the half-frame flag set, B on the others.
bool HalfFrameA(const Engine& e);

// The raster effects' moving state as the record keeps it.
moDraw::RasterWords LoadRasterWords(const ObjectRecord& o);
void StoreRasterWords(ObjectRecord& o, const moDraw::RasterWords& w);

// The frame rectangle (dDrawX1, dDrawY1, dDrawX2, dDrawY2) at the draw position.
struct SpriteFrame {
  int32_t x = 0, y = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
SpriteFrame FrameOf(const ObjectRecord& o);

// The stretch step of the stretching draw types: the working copy's frame stretched to
// dSXsiz x dSYsiz into the work image at (0, 0), and where that picture goes so that it is
// centred on the cell: (x, y) and the work-image rectangle (0, 0, right, bottom). False, with
// nothing drawn, for a size that is empty, negative or larger than the screen, or when the
// working copy or the work image is missing.
struct StretchedFrame {
  int32_t x = 0, y = 0;
  int32_t right = 0, bottom = 0;
};
bool StretchIntoWork(Engine& e, const ObjectRecord& o, StretchedFrame& out);
