#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine.h"
#include "objects/hit_box.h"
#include "script/hit_targets.h"

// The group of a running object, as the group hit commands (sprites and particles) test it:
// every active sprite of the table that is the running object itself or has it as parent.

// Object i belongs to the group of `group`.
inline bool IsGroupMember(const ObjectRecord& o, int32_t i, int32_t group) {
  return IsActiveSprite(o) && (i == group || int64_t(i) + o.Get(field::cParent) == group);
}

// One member: its number and its current box and circle.
struct GroupMember {
  int32_t index = 0;
  HitBox box{};
  HitCircle circle{};
};

// The members in ascending order, found in one pass over the table, and the smallest box
// holding all their current boxes. Groups of up to kInline members are kept without
// allocating.
class HitGroup {
 public:
  static constexpr size_t kInline = 64;

  HitGroup(const Engine& e, int32_t group) {
    for (int32_t i = 0; i < e.objects.Count(); ++i) {
      const ObjectRecord& o = *e.objects.At(i);
      if (!IsGroupMember(o, i, group)) continue;
      GroupMember m{i, CurrentHitBox(o), CurrentHitCircle(o)};
      box_.left = std::min(box_.left, m.box.left);
      box_.top = std::min(box_.top, m.box.top);
      box_.right = std::max(box_.right, m.box.right);
      box_.bottom = std::max(box_.bottom, m.box.bottom);
      if (count_ < kInline)
        inline_[count_] = m;
      else
        more_.push_back(m);
      ++count_;
    }
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const GroupMember& operator[](size_t k) const {
    return k < kInline ? inline_[k] : more_[k - kInline];
  }
  const HitBox& box() const { return box_; }

 private:
  std::array<GroupMember, kInline> inline_;
  std::vector<GroupMember> more_;
  size_t count_ = 0;
  HitBox box_{16777296.0, 16777296.0, -16777296.0, -16777296.0};
};
