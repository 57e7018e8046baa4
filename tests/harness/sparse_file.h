#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

// Sizes that no reader may allocate: far beyond the memory budget and the machine's memory,
// yet a few kilobytes on disk.
inline constexpr uint64_t kSparseGigabytes64 = uint64_t(64) << 30;

// Writes `head` at the start of `path` and extends the file with a hole to `size` bytes.
// False when the file system cannot hold such a file.
bool WriteSparseFile(const std::filesystem::path& path, uint64_t size,
                     const std::vector<uint8_t>& head = {});
