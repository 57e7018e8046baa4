#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "objects/tile_window.h"

struct Engine;

// A tile-drawing routine: draws the map of layer `object` (its b0) in the window.
using TileDrawRoutine = void (*)(Engine& e, int32_t object, const TileWindow& window);

// One routine per TileDrawType 0-9.
inline constexpr size_t kTileDrawTypes = 10;
using TileDrawTableArray = std::array<TileDrawRoutine, kTileDrawTypes>;

// Fills `ObjectData::TileDrawTable` once at game-system start, after the 3D test: keyed tiles
// for 0, 2, 3 and 9 (and for 4 and 5 without 3D), opaque tiles for 1, nothing for 6, the
// half-rate pair for 7 and 8, the zoomed 3D quads for 4 and 5 with 3D.
void InitMapDrawFnTable(Engine& e);

// Keyed tiles.
void MapDrawKeyed(Engine& e, int32_t object, const TileWindow& window);
// Opaque tiles.
void MapDrawOpaque(Engine& e, int32_t object, const TileWindow& window);
// Keyed tiles on frames with the half-frame flag set (A) or clear (B).
void MapDrawHalfA(Engine& e, int32_t object, const TileWindow& window);
void MapDrawHalfB(Engine& e, int32_t object, const TileWindow& window);
// The empty tile routine (type 6).
void MapDrawNothing(Engine& e, int32_t object, const TileWindow& window);
// Zoomed 3D quads through the layer's flat: type 4 alpha-blended, type 5 additive.
void DrawTileMap3D(Engine& e, int32_t object, const TileWindow& window);
