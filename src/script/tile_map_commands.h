#pragma once
#include <cstdint>

struct Engine;

// The tile-map commands: reading and changing a map's cells, keeping the running object out
// of a map's wall cells and on its slopes. Each names the map through a map-layer object
// (kind 12, its b0 the map number) and does nothing at all when that object is of another
// kind, when its b0 names no map of the scene, or, for the commands that place a point in a
// cell, when the map has no cell size.

// 52: cell[trunc(slot a2)] = slot a4, else a3 (low 8 bits); an index outside the map is
// ignored.
void CmdSetMapTile(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// 76 and 227: the hit box against the wall cells of values a3 to a4, pushed out of walls it
// entered this frame; slot a2 receives the sides resolved. 76 also stops the velocity of a
// resolved axis, 227 keeps it.
void CmdMapWallCollision(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMapHitBoxCollision(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                           int32_t a4);
// 92, 215, 228, 229: in a cell of value a2, the line rising a3 hundredths of a pixel per pixel
// from the cell's top edge shifted down by a4: the box bottom is lifted onto it (floors) or
// the box top lowered onto it (ceilings). 92 and 215 probe at the centre offset, 228 and 229
// at the corner of the box that meets the line first.
void CmdMapSlope(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMapSlopeCeiling(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdMapSlopeFloorEdge(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdMapSlopeCeilingEdge(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                            int32_t a4);
// 128: the cell at (slot a3, slot a4) of map a2: its index into slot a1, its value into
// `cRetVal`; nothing outside the map.
void CmdGetMapTileAt(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// 129: the cell at (slot a3, slot a4) of map a2 = slot a1 (low 8 bits); nothing outside.
void CmdSetMapTileAt(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// 196: every cell of map a1 (0: the running object) equal to slot a2 becomes slot a3.
void CmdReplaceMapTiles(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// 216: width, height and cell size of map a1 into slots a2, a3, a4.
void CmdGetMapSize(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
