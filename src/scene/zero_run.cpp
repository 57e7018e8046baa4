/*
 * Expands zero-run packed bytes, either piece by piece through a cursor or all at once into a
 * vector. UnpackZeroRuns measures the result with UnpackedSize before it allocates, so a wrong
 * size costs no memory. For example, 5 0 3 7 stands for the five bytes 5 0 0 0 7.
 */
#include "scene/zero_run.h"

#include <algorithm>
#include <cstring>

uint64_t UnpackedSize(const uint8_t* packed, size_t size) {
  uint64_t total = 0;
  for (size_t i = 0; i < size; ++i) {
    if (packed[i] != 0) {
      ++total;
    } else if (i + 1 < size) {  // a trailing 0 without its count stands for nothing
      total += packed[++i];
    }
  }
  return total;
}

bool ZeroRunCursor::Read(uint8_t* out, size_t n) {
  while (n > 0) {
    if (zeros_ > 0) {
      // A run may be longer than this request; the rest stays in zeros_ for the next call.
      size_t k = std::min(zeros_, n);
      std::memset(out, 0, k);
      out += k;
      n -= k;
      zeros_ -= k;
      continue;
    }
    if (at_ >= size_) return false;
    uint8_t b = packed_[at_++];
    if (b != 0) {
      *out++ = b;
      --n;
    } else if (at_ < size_) {
      // A count of 0 writes nothing and the loop moves on to the next packed byte.
      zeros_ = packed_[at_++];
    }
  }
  return true;
}

bool UnpackZeroRuns(const uint8_t* packed, size_t size, size_t expected,
                    std::vector<uint8_t>& out) {
  out.clear();
  if (UnpackedSize(packed, size) != expected) return false;
  out.resize(expected);
  ZeroRunCursor cursor(packed, size);
  return cursor.Read(out.data(), expected);
}
