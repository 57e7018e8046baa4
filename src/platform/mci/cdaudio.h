#pragma once
#include <cstdint>

namespace platform {

// CD-audio times are counted in frames, 75 to the second; MCI writes them minutes, seconds,
// frames.
inline constexpr uint32_t kCdFramesPerSecond = 75;

struct Msf {
  uint32_t minutes = 0;
  uint32_t seconds = 0;
  uint32_t frames = 0;
};
inline uint32_t MsfToFrames(const Msf& t) {
  return (t.minutes * 60 + t.seconds) * kCdFramesPerSecond + t.frames;
}
inline Msf FramesToMsf(uint32_t f) {
  return {f / (60 * kCdFramesPerSecond), f / kCdFramesPerSecond % 60, f % kCdFramesPerSecond};
}

// A CD drive playing audio tracks. Tracks are numbered from 1; times are absolute frames on
// the disc. Main thread only.
class CdAudio {
 public:
  virtual ~CdAudio() = default;

  // Takes the drive; false when there is none.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool MediaPresent() = 0;
  virtual bool Ready() = 0;
  virtual int TrackCount() = 0;
  // Where a track starts and how long it is; 0 for a track that is not on the disc.
  virtual uint32_t TrackStart(int track) = 0;
  virtual uint32_t TrackLength(int track) = 0;
  // The length of all tracks together.
  virtual uint32_t DiscLength() = 0;
  // Plays the frames [from, to); false when the drive refuses.
  virtual bool Play(uint32_t from, uint32_t to) = 0;
  virtual void Stop() = 0;
  // Whether a play runs: false once it reached its end.
  virtual bool Playing() = 0;
};

// This machine's CD audio: there is no drive, so every open fails as on a machine without
// one, and the game goes on without CD tunes.
class NoCdDrive : public CdAudio {
 public:
  bool Open() override { return false; }
  void Close() override {}
  bool MediaPresent() override { return false; }
  bool Ready() override { return false; }
  int TrackCount() override { return 0; }
  uint32_t TrackStart(int) override { return 0; }
  uint32_t TrackLength(int) override { return 0; }
  uint32_t DiscLength() override { return 0; }
  bool Play(uint32_t, uint32_t) override { return false; }
  void Stop() override {}
  bool Playing() override { return false; }
};

}  // namespace platform
