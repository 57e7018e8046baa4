#pragma once
#include <cstdint>
#include <memory>

namespace moSound {

class OggFile;

// What an Ogg stream keeps between calls; the caller owns it (the scene's tune record) and
// destroying it closes the decoder.
struct StreamBlock {
  StreamBlock();
  ~StreamBlock();
  StreamBlock(const StreamBlock&) = delete;
  StreamBlock& operator=(const StreamBlock&) = delete;

  std::unique_ptr<OggFile> Decoder;
  uint32_t HalfSize = 0;  // half the one-second buffer, in bytes
  int32_t NextHalf = 0;   // the half to refill next: 0 first, 1 second
};

}  // namespace moSound
