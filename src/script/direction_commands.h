#pragma once
#include <cstdint>

struct Engine;

// Commands that aim at and measure other objects, and classify the running object's own
// velocity. Directions here use fixed resolutions (256 or 4096 steps, or 128 to 8
// directions), never the configured one; the coarse ones come from the direction maps for
// offsets up to 127 pixels. Each takes the running object's number and the four arguments of
// its line.

void CmdAimAtObject(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdDistanceTo(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdPointLineDistance(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);

void CmdDirectionTo(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdDirectionTo4096(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdDirectionTo128(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdDirectionTo64(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdDirectionTo32(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
void CmdDirectionTo16(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);

void CmdMotionDirection16(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdMotionDirection32(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3,
                          int32_t a4);
void CmdMotionDirection8(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
