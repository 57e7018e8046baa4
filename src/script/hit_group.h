#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine.h"
#include "objects/hit_box.h"
#include "script/group_member.h"
#include "script/hit_targets.h"

// The group of a running object, as the group hit commands (sprites and particles) test it:
// every active sprite of the table that is the running object itself or has it as parent.

// Object i belongs to the group of `group`.
inline bool IsGroupMember(const ObjectRecord& o, int32_t i, int32_t group) {
  return IsActiveSprite(o) && (i == group || int64_t(i) + o.Get(field::cParent) == group);
}

// The members in ascending order, found in one pass over the table, and the smallest box
// holding all their current boxes. The members go into the engine's one group buffer, which
// keeps its room from call to call, so a frame allocates nothing once it has grown; a group
// gathered while another is held (a command run from inside one) takes a buffer of its own.
class HitGroup {
 public:
  HitGroup(Engine& e, int32_t group) : e_(e), members_(std::move(e.script.GroupMembers)) {
    members_.clear();
    for (int32_t i = 0; i < e.objects.Count(); ++i) {
      const ObjectRecord& o = *e.objects.At(i);
      if (!IsGroupMember(o, i, group)) continue;
      GroupMember m{i, CurrentHitBox(o), CurrentHitCircle(o)};
      box_.left = std::min(box_.left, m.box.left);
      box_.top = std::min(box_.top, m.box.top);
      box_.right = std::max(box_.right, m.box.right);
      box_.bottom = std::max(box_.bottom, m.box.bottom);
      members_.push_back(m);
    }
  }
  ~HitGroup() { e_.script.GroupMembers = std::move(members_); }
  HitGroup(const HitGroup&) = delete;
  HitGroup& operator=(const HitGroup&) = delete;

  size_t size() const { return members_.size(); }
  bool empty() const { return members_.empty(); }
  const GroupMember& operator[](size_t k) const { return members_[k]; }
  const HitBox& box() const { return box_; }

 private:
  Engine& e_;
  std::vector<GroupMember> members_;
  HitBox box_{16777296.0, 16777296.0, -16777296.0, -16777296.0};
};
