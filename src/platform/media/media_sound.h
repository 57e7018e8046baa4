#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/media/media.h"

namespace platform {

// The sound of one media graph: the mixer buffer it plays through, where it stands and when
// it runs out. Positions are in 100-ns units. Main thread, except the end callback.
class MediaSound {
 public:
  virtual ~MediaSound() = default;

  // The buffer whose volume, pan and frequency shape the sound.
  virtual SoundBuffer& Buffer() = 0;
  // The buffer's rate at normal speed.
  virtual uint32_t BaseRate() const = 0;
  virtual int64_t Duration() const = 0;
  virtual int64_t Position() const = 0;
  // Moves to `position`, 0 <= position < Duration().
  virtual bool Seek(int64_t position) = 0;
  // Sounds from the position on, or goes quiet keeping it.
  virtual bool Start() = 0;
  virtual bool Halt() = 0;
  virtual bool Sounding() const = 0;
  // A looping sound goes on from its start where it ends, at the next frame and with no end
  // told. False when the sound cannot: its graph's owner then rewinds it at its end.
  virtual bool SetLooping(bool /*on*/) { return false; }
  // `onEnd` runs on the mixing thread, with the mixer locked, when the sound runs out while
  // it plays; it may only note the fact.
  virtual void SetEndCallback(std::function<void()> onEnd) = 0;
};

inline constexpr int64_t kMediaUnitsPerSecond = 10000000;  // positions count 100-ns units
// The longest file a graph plays (about 115 days): its positions, times a seek's share of
// 10000, stay within 64 bits.
inline constexpr int64_t kMediaLengthMax = int64_t(10000000) * kMediaUnitsPerSecond;

// A file's sampled sound (or a film's silence) decoded into a ring buffer as the mixer plays
// it; nothing when the file cannot be opened again or the mixer refuses the buffer.
std::unique_ptr<MediaSound> MakeStreamedSound(Audio& audio, const MediaFile& media);
class SoundStream;
// The same over a stream already open (`media` gives its format and length).
std::unique_ptr<MediaSound> MakeStreamedSound(Audio& audio, const MediaFile& media,
                                              std::unique_ptr<SoundStream> stream);
// A standard MIDI file rendered by a General MIDI synthesizer with `soundFont` as the mixer
// plays it; nothing when the synthesizer cannot start.
std::unique_ptr<MediaSound> MakeMidiSound(Audio& audio, std::shared_ptr<const MidiTune> tune,
                                          const std::filesystem::path& soundFont);

}  // namespace platform
