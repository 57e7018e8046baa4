#pragma once
#include <cstdint>

struct Engine;

// Cameras: objects of kind 11, 13 and 14 that move like any object and, when active, draw
// the active sprites of their draw layer (dLayer) from the camera range, offset by their own
// position, optionally clipped to their own rectangle (dDwType not 0) and, for the zoomed 3D
// draw types, zoomed about their centre offset. Kind 11 draws in index order, kind 13 by
// ascending depth (cZnpos), kind 14 by ascending bottom edge (trunc(cYnpos) + cHitY2); equal
// keys keep index order, and the sorted kinds never draw object 0.
void CameraRoutine(Engine& e, int32_t index);
void CameraRoutineZSorted(Engine& e, int32_t index);
void CameraRoutineYSorted(Engine& e, int32_t index);

// The draw types that a camera zooms: the 3D sprite types with a zoom of their own.
bool IsZoomedDrawType(int32_t drawType);
