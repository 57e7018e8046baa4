#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// Films that tests write themselves with FFmpeg's own encoders: an AVI of Motion JPEG
// pictures, each of one colour, at `fps` pictures a second, with a 16-bit PCM track of a
// sine tone (or none).
struct TestFilm {
  int width = 64;
  int height = 48;
  int fps = 10;
  std::vector<uint32_t> colours;  // 0x00RRGGBB, one picture each
  uint32_t soundRate = 22050;     // 0: no sound stream
};

// False when the encoders or the container cannot be had, or the file cannot be written.
bool WriteTestFilm(const std::filesystem::path& path, const TestFilm& film);

}  // namespace platform
