/*
 * Loads a whole regular file into memory, checking its size against a cap and charging it to a
 * budget before the buffer is allocated. The overload taking a name opens the file and passes it
 * to the other one. The caller's lease takes over the charge only on Ok.
 */
#include "common/budgeted_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/files/files.h"

ReadResult ReadWithinBudget(const platform::GameFile& file, uint64_t largest, BudgetLease& lease,
                            std::vector<uint8_t>& out) {
  out.clear();
  int fd = file.Fd();
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0)
    return ReadResult::Missing;
  const uint64_t size = uint64_t(st.st_size);
  if (size > largest) return ReadResult::TooLarge;
  BudgetLease reading = lease.Fresh();
  if (!reading.Take(size)) return ReadResult::OverBudget;
  try {
    out.resize(size_t(size));
  } catch (const std::bad_alloc&) {
    return ReadResult::OverBudget;
  }
  uint64_t got = 0;
  while (got < size) {
    ssize_t n = pread(fd, out.data() + got, size_t(size - got), off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out = {};
      return ReadResult::Missing;
    }
    // The file can shrink after fstat: the bytes read so far are then kept as Ok, while the charge
    // stays at the full size.
    if (n == 0) break;
    got += uint64_t(n);
  }
  out.resize(size_t(got));
  lease.Absorb(reading);
  return ReadResult::Ok;
}

ReadResult ReadWithinBudget(const platform::GameFolder& files, std::string_view name,
                            uint64_t largest, BudgetLease& lease, std::vector<uint8_t>& out) {
  out.clear();
  std::optional<platform::GameFile> file = files.Open(name);
  if (!file) return ReadResult::Missing;
  return ReadWithinBudget(*file, largest, lease, out);
}
