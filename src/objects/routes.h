#pragma once
#include <cstdint>

struct Engine;

// What a path point does when its follower reaches it.
enum PathOp : int16_t {
  kPathEnd = 0,
  kPathWaypoint = 1,
  kPathAccelerate = 2,
  kPathDecelerate = 3,
  kPathSetSpeed = 4,
  kPathWait = 5,
  kPathJump = 6,
  kPathRebase = 7,
  kPathHalt = 8,
  kPathKill = 9,
  kPathStop = 10,
  kPathStart = 11,
  kPathEmit = 12,
};

// Re-basing moves the route under the follower and goes on at once; a route whose re-base
// points lead back to each other would never end the step, so one step stops re-basing here.
inline constexpr int32_t kMaxRebasesPerStep = 120;

// One step of object `index` along the route (path object) it follows: waits, reaches the
// next point when the speed strictly exceeds the distance to it and runs the point's
// operation, or moves by the speed towards it.
void FollowRoute(Engine& e, int32_t index);

// Event command 257: one route step of the running object; the arguments are not used.
void CmdRouteStep(Engine& e, int32_t object, int32_t a1, int32_t a2, int32_t a3, int32_t a4);
