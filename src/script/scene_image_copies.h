#pragma once
#include <cstdint>

struct Engine;

// The working copy of scene image k (the second half of `SceneImageTable`), loaded from the
// image's file as a system-memory image and kept in the table when the scene loader did not
// load it. 0 when k is not one of the scene's images or the image cannot be loaded.
int LoadWorkingCopy(Engine& e, int32_t image);
// The working copy of scene image k when it is there, without loading it: else 0.
int WorkingCopyOf(Engine& e, int32_t image);
