#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "objects/draw_table.h"

struct Engine;

// The draw types that put a sprite on the screen as a textured 3D quad through the object's
// flat: rotated and zoomed sprites, digits, free four-corner quads and sheet text, blended
// by alpha, additively, by multiplication or brightened. They draw inside the frame's 3D
// scene; an object without a flat draws nothing.
void DrawSprite3DAlpha(Engine& e, int32_t object);     // 35
void DrawSprite3DAdd(Engine& e, int32_t object);       // 36
void DrawSprite3DMultiply(Engine& e, int32_t object);  // 41
void DrawNumber3DAlpha(Engine& e, int32_t object);     // 42
void DrawNumber3DAdd(Engine& e, int32_t object);       // 43
void DrawQuad3DAlpha(Engine& e, int32_t object);       // 44
void DrawQuad3DAdd(Engine& e, int32_t object);         // 45
void DrawText3DAlpha(Engine& e, int32_t object);       // 46
void DrawText3DAdd(Engine& e, int32_t object);         // 47
void DrawSprite3DBright(Engine& e, int32_t object);    // 48

// Puts the 3D types into a draw table (only when 3D is available).
void Install3DDrawTypes(DrawTableArray& table);

// The object's 3D flat; 0 when it has none or 3D is not in use.
int ObjectFlat(const Engine& e, int32_t object);

// Tiles the back buffer with the tile rectangle through `flat`, scrolled by the object's
// tile-scroll words, which then advance by the speeds (pixels a second).
void DrawTiledBackground3D(Engine& e, float speedX, float speedY, float x, float y, int flat,
                           int left, int top, int right, int bottom, int32_t object);
// Formats `format` with the integer arguments (at most 255 characters) and draws each
// character from a sheet that starts with the space at cell 0.
void DrawBitmapText3D(Engine& e, int x, int y, int flat, int columns, int cellWidth, int cellHeight,
                      int spacing, const std::string& format, std::span<const int32_t> args);
