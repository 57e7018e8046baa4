#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "common/memory_budget.h"
#include "platform/audio/audio.h"
#include "platform/media/video_decoder.h"
#include "platform/media/video_windows.h"
#include "platform/midi/midi_file.h"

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

// What a media file holds, read from its headers at open; nothing is decoded yet. Sampled
// sound plays as 16-bit PCM at the file's own rate (mono or stereo), decoded as each graph
// plays it from stream `soundStream` of the file; a film without sound plays against silence
// of its length (`silent`, 8-bit mono). A standard MIDI file is kept as it is and rendered
// by a synthesizer of each graph as it plays.
struct MediaFile {
  std::filesystem::path path;
  WaveFormat format;
  uint64_t frames = 0;  // the length of its longest stream, in frames of `format`
  int soundStream = -1;
  bool silent = false;
  std::shared_ptr<const MidiTune> midi;  // set for a MIDI file, which has no sampled sound
  // Set for a film: its pictures are decoded as it plays.
  std::shared_ptr<const VideoTrack> video;
};

// Reads the headers of the file at `path` (a real path the game folder gave): a standard MIDI
// file (bare, or in a RIFF "RMID" file), or the first audio stream and the first film of a
// file FFmpeg reads. Nothing when the file cannot be read, is of no known format, or has
// neither sound nor a film of a length it tells. It costs the same whatever the file's length.
std::shared_ptr<const MediaFile> OpenMediaFile(const std::filesystem::path& path);

// What one graph holds while it lives, charged to the load budget as it is made: the ring
// the mixer plays its sound from, the frames decoded ahead of that ring (stream_feeder.h),
// the decoder's window of frames behind them, an allowance for the decoders' own state, and
// a film's pictures.
inline constexpr uint32_t kMediaRingFrames = 4096;  // far more than one mix block reads
inline constexpr uint32_t kMediaWindowFrames = (1 << 16) + 4096;  // the largest audio frame
inline constexpr uint64_t kMediaDecoderBytes = 512 << 10;
// A film's pictures: the two the window shows and the decoder's own, reference pictures
// included.
inline constexpr uint64_t kMediaFilmPictures = 8;

class MediaSound;
class SoundStream;

// One playback of a media file through the mixer: running, paused or stopped, with a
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

  // A looping graph goes round from its start where its sound ends, with no completion, when
  // its sound can (a MIDI file's cannot: it completes, to be rewound by its owner).
  void SetLooping(bool on);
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

  // The graph's buffers in the load budget; given back last.
  BudgetLease memory_;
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

  // A stopped graph at position 0 playing into the mixer of `audio`, its buffers charged to
  // `budget`; nothing when the budget has not room for them, the mixer refuses a buffer, the
  // file cannot be opened again or no synthesizer can render a MIDI file.
  std::unique_ptr<MediaGraph> Render(Audio& audio, std::shared_ptr<const MediaFile> media,
                                     MemoryBudget& budget);
  // Graphs made so far (a test reads this).
  int32_t graphsRendered = 0;
  // Test control: opens each graph's sampled sound in place of its file (null: the file).
  std::function<std::unique_ptr<SoundStream>(const MediaFile&)> openStream;
  // The video windows of the graphs with films; the display shows them.
  VideoWindows videoWindows;

 private:
  std::function<void()> notifier_;
  std::vector<std::filesystem::path> soundFonts_;
};

}  // namespace platform
