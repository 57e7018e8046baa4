#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/media/sound_stream.h"

namespace platform {

// Frames a graph's stream is decoded ahead of the mixer, and the most one read asks for.
inline constexpr uint32_t kMediaAheadFrames = 16384;
inline constexpr uint32_t kMediaReadFrames = 2048;

// Feeds a graph's ring buffer from its stream. The stream is read and decoded on a thread of
// its own into a window of frames ahead of the mixer; the mixer only copies from that window
// (on its own thread, under its lock), and the main thread's seeks only tell the decoding
// thread where to go on from. No file is read while the mixer's lock or the main thread
// waits: where the decoder has nothing yet (a slow disk, a file that stalls the decoder), the
// ring is fed silence, the position holds, and the sound goes on once frames come.
class StreamFeeder : public StreamSource {
 public:
  // Nothing when no thread can be started.
  static std::shared_ptr<StreamFeeder> Start(std::unique_ptr<SoundStream> stream,
                                             const WaveFormat& format);
  ~StreamFeeder() override;

  void Produce(uint8_t* out, uint32_t bytes) override;
  void Await(uint32_t frames, std::chrono::milliseconds most) override;

  // What the ring holds since the last seek: the frames written into it (silence included),
  // of which `taken` came from the stream, the last one before stream frame `frame`. `loop`
  // is the stream's length once a loop found it (0 before).
  struct Fed {
    uint64_t written = 0;
    uint64_t taken = 0;
    uint64_t frame = 0;
    uint64_t loop = 0;
  };
  Fed Snapshot() const;

  // From `frame` on; the ring's cursor goes back to its start with it.
  void Seek(uint64_t frame);
  // A looping stream goes on from its start where it ends, and never ends.
  void SetLooping(bool on);
  // Called once when a stream that does not loop has been fed to its end (on the mixing
  // thread, with the mixer locked).
  void SetEndCallback(std::function<void()> onEnd);

 private:
  struct Shared;
  explicit StreamFeeder(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  static void Decode(const std::shared_ptr<Shared>& s);

  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace platform
