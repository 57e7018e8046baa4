/*
 * Writes the head, then sets the length.
 */
#include "harness/sparse_file.h"

#include <fcntl.h>
#include <unistd.h>

bool WriteSparseFile(const std::filesystem::path& path, uint64_t size,
                     const std::vector<uint8_t>& head) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // ftruncate sets the exact length, so a `size` below the head's cuts it.
  bool ok = write(fd, head.data(), head.size()) == ssize_t(head.size()) &&
            ftruncate(fd, off_t(size)) == 0;
  close(fd);
  return ok;
}
