#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/midi/midi_file.h"
#include "platform/media/video_decoder.h"
#include "platform/media/video_windows.h"

namespace platform {

// Event codes a media graph reports.
enum : int32_t {
  kMediaComplete = 1,   // the stream played to its end
  kMediaUserAbort = 2,  // the user ended the playback
};

// A standard MIDI file as a media file holds it: its bytes and how its ticks map to time.
struct MidiTune {
  std::vector<uint8_t> bytes;
  MidiTempoMap tempo;
};

// A media file's sound, read once at open. Sampled sound is decoded into 16-bit PCM at the
// file's own rate (mono or stereo) and every graph made from it plays the same samples; a
// standard MIDI file is kept as it is and rendered by a synthesizer of each graph as it
// plays.
struct DecodedMedia {
  WaveFormat format;
  std::shared_ptr<const std::vector<uint8_t>> samples;
  std::shared_ptr<const MidiTune> midi;  // set for a MIDI file, which has no samples
  // Set for a film: its pictures are decoded as it plays. A film without sound has a silent
  // track of its length.
  std::shared_ptr<const VideoTrack> video;
  uint32_t Frames() const {
    return format.blockAlign && samples ? uint32_t(samples->size() / format.blockAlign) : 0;
  }
};

// Reads the file at `path` (a real path the game folder gave): a standard MIDI file (bare,
// or in a RIFF "RMID" file), or the first audio stream and the first film of a file FFmpeg
// reads. Nothing when the file cannot be read, is of no known format, has neither sound nor
// a film, or its sound would not fit one mixer buffer.
std::shared_ptr<const DecodedMedia> DecodeMediaFile(const std::filesystem::path& path);

class MediaSound;

// One playback of a decoded file through the mixer: running, paused or stopped, with a
// position in 100-ns units, a rate, a volume in hundredths of a decibel and a balance. When
// the sound runs out while running, a completion event is queued and, once the graph was
// told to notify, the owner's notifier is called (from the mixing thread).
class MediaGraph {
 public:
  ~MediaGraph();
  MediaGraph(const MediaGraph&) = delete;
  MediaGraph& operator=(const MediaGraph&) = delete;

  bool Run();
  bool Pause();
  // Stops and keeps the position.
  bool Stop();
  bool IsRunning() const { return state_ == State::Running; }
  bool IsPaused() const { return state_ == State::Paused; }

  // Earliest and latest positions that can be sought to, and the length.
  void GetAvailable(int64_t& earliest, int64_t& latest) const;
  int64_t Duration() const;
  // Absolute position; at or past the end, a running graph completes at once.
  bool SetPosition(int64_t position);
  int64_t Position() const;

  // Playback speed, 1.0 normal; refused outside what the mixer can resample.
  bool SetRate(double rate);
  double Rate() const { return rate_; }
  // -10000 (silent) to 0 hundredths of a decibel; others are refused.
  bool SetVolume(int32_t volume);
  int32_t Volume() const;
  // -10000 (left only) to 10000 (right only); others are refused.
  bool SetBalance(int32_t balance);
  int32_t Balance() const;

  // Whether the graph has a film, and whether its video window shows now.
  bool HasFilm() const { return film_ != nullptr; }
  bool WindowShown() const { return film_ && film_->Shown(); }

  // Whether completion events call the notifier.
  void SetNotify(bool on) { notify_ = on; }
  // Takes the next queued event without waiting; false when there is none.
  bool GetEvent(int32_t& code);

 private:
  friend class Media;
  enum class State { Stopped, Paused, Running };
  MediaGraph(std::unique_ptr<MediaSound> sound, std::function<void()> notifier);
  void OnEnd();
  void QueueComplete();

  std::function<void()> notifier_;
  std::atomic<bool> notify_{false};
  std::atomic<int32_t> completions_{0};
  // The sound ran out and nothing sought since: the next run completes at once.
  std::atomic<bool> atEnd_{false};
  State state_ = State::Stopped;
  double rate_ = 1.0;
  // The film's window, when there is a film; it reads the sound's position.
  std::unique_ptr<VideoWindow> film_;
  // Last: it goes first, so the mixer never calls back into a half-destroyed graph.
  std::unique_ptr<MediaSound> sound_;
};

// Makes media graphs. `notifier` is how a graph's event reaches the main window: it must be
// safe to call from the mixing thread.
class Media {
 public:
  // MIDI files are rendered with the first of `soundFonts` that exists.
  explicit Media(std::function<void()> notifier, std::vector<std::filesystem::path> soundFonts = {})
      : notifier_(std::move(notifier)), soundFonts_(std::move(soundFonts)) {}
  virtual ~Media() = default;

  // A stopped graph at position 0 playing into the mixer of `audio`, or nothing when the
  // mixer refuses a buffer or no synthesizer can render a MIDI file.
  std::unique_ptr<MediaGraph> Render(Audio& audio, std::shared_ptr<const DecodedMedia> media);
  // Graphs made so far (a test reads this).
  int32_t graphsRendered = 0;
  // The video windows of the graphs with films; the display shows them.
  VideoWindows videoWindows;

 private:
  std::function<void()> notifier_;
  std::vector<std::filesystem::path> soundFonts_;
};

}  // namespace platform
