#pragma once
#include <chrono>

// How long one open, or one read, that an outside decoding library does for a game file may
// take. Honest files open and read in milliseconds; a file that keeps a library searching
// (through a hole of zeros, or tables that claim far more than the file holds) is taken for
// the damaged file it is once this is up, so that no file can freeze a scene load.
inline constexpr std::chrono::milliseconds kLibraryStepTime{1500};

// When the step that began as this was made is over.
class LibraryStep {
 public:
  LibraryStep() : end_(std::chrono::steady_clock::now() + kLibraryStepTime) {}
  bool Over() const { return std::chrono::steady_clock::now() >= end_; }
  std::chrono::steady_clock::time_point End() const { return end_; }

 private:
  std::chrono::steady_clock::time_point end_;
};
