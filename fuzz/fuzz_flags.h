#pragma once
// The flags every fuzz target runs with unless the command line gives its own: inputs up to
// 1 MiB from the start (not grown slowly from small ones), so the readers meet files as large
// as the memory budget is about, and memory limits
// that make going beyond the budget a finding (no single allocation above it, and the whole
// process within a few times it).
#include <cstddef>
#include <string>
#include <vector>

#include "common/memory_budget.h"

namespace fuzz {

inline void AddDefaultFlags(int* argc, char*** argv) {
  static std::vector<std::string> flags = {
      "-max_len=1048576",
      "-len_control=0",
      "-malloc_limit_mb=" + std::to_string(kLoadBudgetBytes >> 20),
      "-rss_limit_mb=" + std::to_string(3 * (kLoadBudgetBytes >> 20)),
  };
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  // After the program name and before the given arguments, which therefore win.
  for (size_t i = 0; i < flags.size(); ++i)
    args.insert(args.begin() + 1 + std::ptrdiff_t(i), flags[i].data());
  args.push_back(nullptr);
  *argc = int(args.size() - 1);
  *argv = args.data();
}

}  // namespace fuzz
