#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/files/files.h"

namespace moSound {

// An open Ogg Vorbis file, decoded to 16-bit signed little-endian PCM.
class OggFile {
 public:
  OggFile();
  ~OggFile();
  OggFile(const OggFile&) = delete;
  OggFile& operator=(const OggFile&) = delete;

  // False when the file is missing, not Ogg Vorbis, larger than the load budget, or so
  // damaged that the decoder could not make it out within one step.
  bool Open(platform::GameFile file);
  // A file that is not game data (the system's own sounds).
  bool Open(const std::filesystem::path& path);
  int Channels() const { return channels_; }
  uint32_t Rate() const { return rate_; }
  // Frames of the whole stream; negative when the decoder cannot tell.
  int64_t PcmTotal();
  // Up to `bytes` bytes (at most 4096 a call): the count read, 0 at the end, negative on a
  // decoder error (a read that found no page within one step is one).
  long Read(uint8_t* out, int bytes);
  bool SeekStart();

 private:
  // Takes the descriptor over, also when it fails.
  bool Open(int fd);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  int channels_ = 0;
  uint32_t rate_ = 0;
};

}  // namespace moSound
