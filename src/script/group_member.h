#pragma once
#include <cstdint>

#include "objects/hit_box.h"

// One member of a group the group hit commands test: its number and its current box and
// circle.
struct GroupMember {
  int32_t index = 0;
  HitBox box{};
  HitCircle circle{};
};
