#pragma once
#include <cstdint>

struct Engine;

// The 3D draw of a full-screen tiled layer through the object's 3D flat: the blend render
// states (alpha, or additive), the flat's alpha `strength` and the tiled quads. False when the
// 3D layer cannot draw it; the layer is then drawn in software.
bool DrawTiledFlat(Engine& e, int32_t object, int32_t flat, bool additive, float strength);
