#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// Writes 0x00RRGGBB pixels (top-down rows) as an 8-bit RGB PNG file.
bool WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 const std::vector<uint32_t>& rgb);

}  // namespace platform
