#include "common/budgeted_read.h"

#include <filesystem>
#include <fstream>
#include <new>

#include "platform/files/files.h"

ReadResult ReadWithinBudget(const platform::GameFolder& files, std::string_view name,
                            BudgetLease& lease, std::vector<uint8_t>& out) {
  out.clear();
  auto path = files.Resolve(name);
  if (!path) return ReadResult::Missing;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*path, ec)) return ReadResult::Missing;
  uintmax_t size = std::filesystem::file_size(*path, ec);
  if (ec) return ReadResult::Missing;
  if (!lease.Take(size)) return ReadResult::OverBudget;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return ReadResult::Missing;
  try {
    out.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return ReadResult::OverBudget;
  }
  // Read exactly the size asked for; a file that shrank meanwhile ends where it ends.
  in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size));
  if (in.bad()) {
    out.clear();
    return ReadResult::Missing;
  }
  out.resize(size_t(in.gcount()));
  return ReadResult::Ok;
}
