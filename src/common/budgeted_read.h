#pragma once
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "common/memory_budget.h"

namespace platform {
class GameFile;
class GameFolder;
}  // namespace platform

enum class ReadResult {
  Ok,
  Missing,     // no such file, not a regular file, or it cannot be read
  TooLarge,    // larger than any file of its format can be
  OverBudget,  // the budget has not room for it, or the memory could not be had
};

// For formats whose size only the budget bounds.
inline constexpr uint64_t kAnyFileSize = std::numeric_limits<uint64_t>::max();

// The one way the player reads a file whole. The file's size, as its descriptor tells it, is
// checked against `largest` (the most a file of its format can hold) and then taken from
// `lease`, both before a byte is allocated; what is read then is never more than that size,
// whatever the file does meanwhile (one that shrank ends where it ends). Nothing is taken
// from the lease unless the result is Ok. The file's own position is not moved, so a caller
// may go on to read it as another format.
ReadResult ReadWithinBudget(const platform::GameFile& file, uint64_t largest, BudgetLease& lease,
                            std::vector<uint8_t>& out);
// The same for a name of the game folder: opened once by the resolver and read through that
// very descriptor.
ReadResult ReadWithinBudget(const platform::GameFolder& files, std::string_view name,
                            uint64_t largest, BudgetLease& lease, std::vector<uint8_t>& out);
