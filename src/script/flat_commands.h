#pragma once
#include <cstdint>

struct Engine;

// Commands that steer how objects look when drawn as 3D quads.

// dZoom of the running object = -(focal / (cZnpos - reference)): focal a1 in hundredths
// (0: 1000), reference depth a2 in hundredths (0: 100). At the reference depth itself the
// zoom is left as it is.
void CmdPerspectiveZoom(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

// Tint of the target object's 3D flat: the running object, or the object whose number slot
// a4 holds when a4 is not 0. Nothing happens without 3D, for a number outside the scene's
// objects or an object without a flat; vertex alphas stay.
// Literals a1, a2, a3 times 0.0001 (10000 full) as red, green, blue of all four corners.
void CmdSet3dFlatAllK(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
// Slots a1, a2, a3 times 0.01 (100 full), for all corners or one corner.
void CmdSet3dFlatAll(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdSet3dFlatCorner1(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4);  // top-left
void CmdSet3dFlatCorner3(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4);  // top-right
void CmdSet3dFlatCorner0(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4);  // bottom-left
void CmdSet3dFlatCorner2(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                         int32_t a4);  // bottom-right
