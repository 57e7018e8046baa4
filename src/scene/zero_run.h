#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The packing of event-data files: a byte other than 0 stands for itself; a 0 is followed
// by a count byte c and stands for c zero bytes; a 0 that is the last byte stands for
// nothing.

// The number of bytes `size` packed bytes stand for, counted without unpacking them.
uint64_t UnpackedSize(const uint8_t* packed, size_t size);

// Unpacks packed bytes a piece at a time, in order, so a reader can put them straight where
// they belong.
class ZeroRunCursor {
 public:
  ZeroRunCursor(const uint8_t* packed, size_t size) : packed_(packed), size_(size) {}
  // Writes the next n unpacked bytes to `out`; false when the packed bytes end first.
  bool Read(uint8_t* out, size_t n);

 private:
  const uint8_t* packed_;
  size_t size_;
  size_t at_ = 0;
  size_t zeros_ = 0;  // zero bytes of the current run not read yet
};

// Unpacks `packed` into exactly `expected` bytes. False (and `out` empty) when the packed
// bytes stand for more or fewer bytes than that: the unpacking never writes past its size.
bool UnpackZeroRuns(const uint8_t* packed, size_t size, size_t expected, std::vector<uint8_t>& out);
