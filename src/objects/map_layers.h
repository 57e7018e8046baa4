#pragma once
#include <cstdint>

struct Engine;
struct MapRecord;
struct ObjectRecord;
struct TileWindow;

// Map layers: objects of kind 12 that show one tile map of the scene (b0), scrolled by
// their position, through the tile routine of their dDrawFn. A layer moves through its
// motion routine, then, when active on a frame that is not skipped, draws inside its own
// rectangle (dDwType not 0) or the scene's screen rectangle.
void MapLayerRoutine(Engine& e, int32_t index);

// The map a layer shows: null when its b0 names no map of the scene.
const MapRecord* MapOfLayer(const Engine& e, const ObjectRecord& layer);
MapRecord* MapOfLayer(Engine& e, const ObjectRecord& layer);

// The window of cells for a layer scrolled to (x, y), a map of cell size `cellSize` (above
// 0) and the view rectangle: the map pixel at the view's top-left corner is (x + left,
// y + top), each lowered by 0.999 when negative so that truncation floors it.
TileWindow TileWindowFor(double x, double y, int32_t cellSize, int32_t left, int32_t top,
                         int32_t right, int32_t bottom);
