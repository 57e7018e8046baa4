#include "scene/zero_run.h"

bool UnpackZeroRuns(const uint8_t* packed, size_t size, size_t expected,
                    std::vector<uint8_t>& out) {
  out.clear();
  if (expected > MaxUnpackedSize(size)) return false;
  out.assign(expected, 0);
  size_t at = 0;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = packed[i];
    size_t run = 1;
    if (b == 0) {
      if (i + 1 == size) break;  // a trailing 0 without its count stands for nothing
      run = packed[++i];
    }
    if (run > expected - at) {  // more bytes than the file says
      out.clear();
      return false;
    }
    if (b != 0) out[at] = b;  // zero runs: the buffer is already zero
    at += run;
  }
  if (at != expected) {
    out.clear();
    return false;
  }
  return true;
}
