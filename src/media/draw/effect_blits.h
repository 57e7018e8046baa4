#pragma once
#include <cstdint>

struct Engine;

// The effect blits: a rectangle of an image object put onto the drawing target while blended
// with what is there, or rotated and zoomed, pixel by pixel in software. Each exists for 16-bit
// and 32-bit pixels; a twin called on surfaces of the other width draws nothing and fails.
//
// Every one returns 1 when the blit was done or had nothing to draw, 0 when a surface could not
// be locked (or is missing). Rectangles are left, top, right, bottom with right and bottom
// exclusive. Source pixels of value 0 are never drawn. Nothing is read outside the source
// surface and nothing written outside the clip rectangle and the drawing target.
namespace moDraw {

// Straight blends of the source rectangle at (x, y).
// 50 %: each channel the sum of the two halved channels.
int BlitHalf16(Engine& e, int x, int y, int object, int left, int top, int right, int bottom);
int BlitHalf32(Engine& e, int x, int y, int object, int left, int top, int right, int bottom);
// Destination x (1 - alpha) + source x alpha per channel, at most the channel maximum.
int BlitAlpha16(Engine& e, int x, int y, float alpha, int object, int left, int top, int right,
                int bottom);
int BlitAlpha32(Engine& e, int x, int y, float alpha, int object, int left, int top, int right,
                int bottom);
// Destination + source per channel, at most the channel maximum.
int BlitAdd16(Engine& e, int x, int y, int object, int left, int top, int right, int bottom);
int BlitAdd32(Engine& e, int x, int y, int object, int left, int top, int right, int bottom);
// Destination + source x factor per channel, at most the channel maximum.
int BlitAddScaled16(Engine& e, int x, int y, float factor, int object, int left, int top, int right,
                    int bottom);
int BlitAddScaled32(Engine& e, int x, int y, float factor, int object, int left, int top, int right,
                    int bottom);

// Rotation into the destination rectangle (x1, y1, x2, y2) by `angle` whole degrees
// counter-clockwise on the screen (taken modulo 360), the source rectangle centred in it. The
// zoomed ones scale the source by `zoom` about the zoomed centre and draw nothing for a zoom
// that is not above 0 or not finite.
int BlitRotate16(Engine& e, int x1, int y1, int x2, int y2, int angle, int object, int left,
                 int top, int right, int bottom);
int BlitRotate32(Engine& e, int x1, int y1, int x2, int y2, int angle, int object, int left,
                 int top, int right, int bottom);
int BlitRotateZoom16(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom, int object,
                     int left, int top, int right, int bottom);
int BlitRotateZoom32(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom, int object,
                     int left, int top, int right, int bottom);
int BlitRotateZoomAlpha16(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                          float alpha, int object, int left, int top, int right, int bottom);
int BlitRotateZoomAlpha32(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                          float alpha, int object, int left, int top, int right, int bottom);
int BlitRotateZoomAdd16(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                        float factor, int object, int left, int top, int right, int bottom);
int BlitRotateZoomAdd32(Engine& e, int x1, int y1, int x2, int y2, int angle, float zoom,
                        float factor, int object, int left, int top, int right, int bottom);

}  // namespace moDraw
