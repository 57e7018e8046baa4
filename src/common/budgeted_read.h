#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/memory_budget.h"

namespace platform {
class GameFolder;
}

enum class ReadResult { Ok, Missing, OverBudget };

// Reads a file of the game folder whole into `out`, its size taken from `lease` before any
// byte is allocated. Missing: no such file (or it cannot be read); OverBudget: the budget has
// not room for it, or the memory could not be had.
ReadResult ReadWithinBudget(const platform::GameFolder& files, std::string_view name,
                            BudgetLease& lease, std::vector<uint8_t>& out);
