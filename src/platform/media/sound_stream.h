#pragma once
#include <cstdint>
#include <memory>

#include "platform/media/media.h"

namespace platform {

// A media file's sound decoded as it plays, into 16-bit PCM of the file's format (or, for a
// film without sound, silence of its length). It holds a fixed window of decoded frames at
// most, whatever the file's length.
class SoundStream {
 public:
  virtual ~SoundStream() = default;
  // Writes up to `frames` frames into `out`; fewer only where the sound ends.
  virtual uint32_t Read(uint8_t* out, uint32_t frames) = 0;
  // Moves to `frame` frames from the start; what follows comes from there.
  virtual void Seek(uint64_t frame) = 0;
};

// Nothing when the file cannot be opened again as it was when it was first read.
std::unique_ptr<SoundStream> OpenSoundStream(const MediaFile& file);

}  // namespace platform
