#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// The packing of event-data files: a byte other than 0 stands for itself; a 0 is followed
// by a count byte c and stands for c zero bytes; a 0 that is the last byte stands for
// nothing.
//
// Unpacks `packed` into exactly `expected` bytes. False (and `out` empty) when the packed
// bytes stand for more or fewer bytes than that: the unpacking never writes past its size.
bool UnpackZeroRuns(const uint8_t* packed, size_t size, size_t expected, std::vector<uint8_t>& out);

// The most bytes `size` packed bytes can stand for.
inline uint64_t MaxUnpackedSize(size_t size) { return uint64_t(size) / 2 * 255 + size % 2; }
