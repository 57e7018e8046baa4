#pragma once
#include <cstdint>

#include "objects/object_record.h"

struct Engine;

// Sheet animation steppers. An object's animation a (`cNowAnm`) covers a range of frames of
// its sheet, given by the boundaries B of its animation-definition object: animation 0 the
// frames 0 to B[1], animation a >= 1 the frames B[a] + 1 to B[a + 1]. The frame changes once
// every `cAnimSp` + 1 calls (at once when the animation number changed) and the source
// rectangle follows the frame's cell.
//
// Each returns 1 while the animation goes on and 0 when it wrapped (loop forms) or reached
// its end (once forms), and stores the same value in `cRetVal`. An object without a
// definition object, or an animation number the definition cannot hold, is left untouched
// and the result is 1.
int32_t AnimateForwardLoop(Engine& e, int32_t obj);
int32_t AnimateBackwardLoop(Engine& e, int32_t obj);
int32_t AnimateForwardOnce(Engine& e, int32_t obj);
int32_t AnimateBackwardOnce(Engine& e, int32_t obj);

// The highest animation number a definition object holds: B[a + 1] must lie in the record
// before its kind word.
inline constexpr int32_t kMaxAnimation = (0x404 - 0x010) / 4 - 2;
