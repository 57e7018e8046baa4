#pragma once
#include <cstdint>
#include <vector>

#include "platform/mci/cdaudio.h"

namespace platform {

// The null CD drive: a disc a test describes as a track table, plays recorded, and the end
// of a play given by the test. By default there is no drive, as on the real platform.
class NullCdAudio : public CdAudio {
 public:
  struct Track {
    uint32_t start = 0;  // frames
    uint32_t length = 0;
  };
  struct PlayCall {
    uint32_t from = 0;
    uint32_t to = 0;
  };

  // Test controls: the drive and its disc.
  bool drive = false;
  bool mediaPresent = false;
  bool ready = true;
  std::vector<Track> tracks;
  // A drive with a disc whose tracks last these many seconds, the first at 00:02:00.
  void InsertDisc(const std::vector<uint32_t>& seconds) {
    drive = true;
    mediaPresent = true;
    tracks.clear();
    uint32_t at = 2 * kCdFramesPerSecond;
    for (uint32_t s : seconds) {
      tracks.push_back({at, s * kCdFramesPerSecond});
      at += s * kCdFramesPerSecond;
    }
  }
  // The play that runs reaches its end point.
  void FinishPlay() { playing = false; }

  // Records.
  bool open = false;
  bool playing = false;
  int opens = 0;
  int closes = 0;
  int stops = 0;
  std::vector<PlayCall> plays;

  bool Open() override {
    if (!drive) return false;
    ++opens;
    open = true;
    return true;
  }
  void Close() override {
    ++closes;
    open = false;
  }
  bool MediaPresent() override { return open && mediaPresent; }
  bool Ready() override { return open && mediaPresent && ready; }
  int TrackCount() override { return MediaPresent() ? static_cast<int>(tracks.size()) : 0; }
  uint32_t TrackStart(int t) override { return Known(t) ? tracks[size_t(t - 1)].start : 0; }
  uint32_t TrackLength(int t) override { return Known(t) ? tracks[size_t(t - 1)].length : 0; }
  uint32_t DiscLength() override {
    uint32_t total = 0;
    if (MediaPresent())
      for (const Track& t : tracks) total += t.length;
    return total;
  }
  bool Play(uint32_t from, uint32_t to) override {
    if (!Ready()) return false;
    plays.push_back({from, to});
    playing = true;
    return true;
  }
  void Stop() override {
    ++stops;
    playing = false;
  }
  bool Playing() override { return playing; }

 private:
  bool Known(int t) { return MediaPresent() && t >= 1 && t <= static_cast<int>(tracks.size()); }
};

}  // namespace platform
