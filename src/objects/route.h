#pragma once
#include <cstdint>

struct Engine;

// One frame of the route (path object) that object `index` follows.
void FollowRoute(Engine& e, int32_t index);
