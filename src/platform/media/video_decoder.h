#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace platform {

// What a media file's film is: its first video stream's picture size and length.
struct VideoTrack {
  std::filesystem::path path;
  int width = 0;
  int height = 0;
};

// Decodes the pictures of a film in the order it plays, keeping only the picture of the
// moment and the one after it: a film is never held whole. Positions are in 100-ns units
// from the start of the stream. Main thread.
class VideoDecoder {
 public:
  static std::unique_ptr<VideoDecoder> Open(const VideoTrack& track);
  virtual ~VideoDecoder() = default;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The picture shown at `position` (0x00RRGGBB, top-down rows of Width()): the last one
  // that starts at or before it, or the first one; nullptr when the film yields none.
  virtual const std::vector<uint32_t>* PictureAt(int64_t position) = 0;
  // Pictures turned into pixels so far (a test and a benchmark read this).
  int64_t PicturesConverted() const { return converted_; }

 protected:
  int width_ = 0;
  int height_ = 0;
  int64_t converted_ = 0;
};

}  // namespace platform
