#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// The PCM layout of a sound buffer, as a WAV file's format block gives it.
struct WaveFormat {
  uint16_t formatTag = 1;  // 1: PCM, the only layout the mixer plays
  uint16_t channels = 0;   // 1 or 2
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;     // channels x bytes per sample
  uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed little-endian)
};

// Limits of the buffer parameters; values outside them are refused and the old value kept.
inline constexpr int32_t kVolumeMin = -10000;  // hundredths of a decibel; -10000 is silence
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kPanLeft = -10000;  // right channel silent
inline constexpr int32_t kPanRight = 10000;  // left channel silent
inline constexpr uint32_t kFrequencyMin = 100;
inline constexpr uint32_t kFrequencyMax = 100000;
inline constexpr uint32_t kBufferBytesMin = 4;
inline constexpr uint32_t kBufferBytesMax = 0x0FFFFFFF;
// The mixer's largest block: the play cursor moves at least this often.
inline constexpr uint32_t kMixBlockFrames = 1024;

// Why a buffer could not be made (shown with the failure report).
enum class AudioError : uint32_t {
  None = 0,
  BadFormat = 0x88780032,  // not 8/16-bit PCM, 1 or 2 channels, 100..100000 Hz
  InvalidParam = 0x80070057,
  OutOfMemory = 0x8007000E,
};

// A locked region: one span, or two when it wraps past the end of the buffer. The bytes are
// the buffer's contents at the time of the lock and go back into the buffer at the unlock.
struct LockSpans {
  uint8_t* first = nullptr;
  uint32_t firstBytes = 0;
  uint8_t* second = nullptr;
  uint32_t secondBytes = 0;
};

// Produces a buffer's samples just before the mixer plays them: how a synthesizer feeds the
// buffer it renders into. It is called on the output's thread under the mixer's lock, so it
// must not call back into the mixer, nor wait on anything slow such as a file.
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  // Writes `bytes` bytes of the buffer's own format into `out`.
  virtual void Produce(uint8_t* out, uint32_t bytes) = 0;
  // Called outside the mixer's lock, when the mixer may wait (Mixer::SetSourceWait), before
  // it plays about `frames` more frames of the buffer: a source that makes its frames on a
  // thread of its own may wait there for them while it gets on, giving up on a read of its
  // file that takes longer than `most`.
  virtual void Await(uint32_t /*frames*/, std::chrono::milliseconds /*most*/) {}
};

namespace audio_detail {
struct MixerCore;
struct Channel;
}  // namespace audio_detail

// One secondary buffer of the mixer: PCM samples with their own play cursor, looping flag,
// volume, pan and frequency. Every call may come while the output mixes on its own thread;
// they all cross under the mixer's lock. Main thread only.
class SoundBuffer {
 public:
  ~SoundBuffer();
  SoundBuffer(const SoundBuffer&) = delete;
  SoundBuffer& operator=(const SoundBuffer&) = delete;

  // `bytes` 0 locks the whole buffer. One lock may be open in the whole mixer at a time.
  bool Lock(uint32_t offset, uint32_t bytes, LockSpans& out);
  bool Unlock(const LockSpans& spans);

  bool Play(bool looping);
  // Stops and keeps the position.
  bool Stop();
  bool SetCurrentPosition(uint32_t byteOffset);
  // The play cursor in bytes from the start of the buffer.
  uint32_t CurrentPosition() const;
  bool IsPlaying() const;
  bool IsLooping() const;

  bool SetVolume(int32_t hundredthsOfDb);
  int32_t Volume() const;
  bool SetPan(int32_t pan);
  int32_t Pan() const;
  bool SetFrequency(uint32_t hz);
  uint32_t Frequency() const;

  uint32_t Size() const;
  const WaveFormat& Format() const;

  // `onEnd` runs each time a play that does not loop runs off the end of the samples. It is
  // called from whatever thread mixes, with the mixer locked: it may only note the fact
  // (and hand it on through something thread-safe), never call back into the mixer.
  void SetEndCallback(std::function<void()> onEnd);
  // From now on the samples ahead of the play cursor come from `source` as the mixer reaches
  // them (nullptr: the buffer's own bytes again). The buffer keeps the source alive.
  void SetStreamSource(std::shared_ptr<StreamSource> source);

 private:
  friend class Mixer;
  SoundBuffer(std::shared_ptr<audio_detail::MixerCore> core, audio_detail::Channel* channel);
  std::shared_ptr<audio_detail::MixerCore> core_;
  audio_detail::Channel* channel_;
};

// Our own mixer: every playing buffer resampled linearly to the output rate, scaled by its
// volume and pan, summed in 32 bits and saturated into 16-bit stereo.
class Mixer {
 public:
  explicit Mixer(uint32_t outputRate);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // A buffer of `bytes` bytes, silent, stopped at 0, full volume, centred, at the format's
  // rate. A buffer with global focus also sounds while the application is inactive.
  std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes,
                                            bool globalFocus, AudioError* error = nullptr);
  // A buffer that plays `samples` (PCM of the format) without copying them: several buffers
  // may play the same samples, each with its own cursor. Its lock always fails.
  std::unique_ptr<SoundBuffer> CreateSharedBuffer(
      const WaveFormat& format, std::shared_ptr<const std::vector<uint8_t>> samples,
      bool globalFocus, AudioError* error = nullptr);
  // While inactive, buffers without global focus are silent but keep advancing.
  void SetAppActive(bool active);
  // Whether Render first waits, outside the lock, for each fed buffer's source to have the
  // frames it is about to play, and how long one read of a source's file may take before it
  // stops waiting (0, the default: never waits, as a device's thread must not).
  void SetSourceWait(std::chrono::milliseconds most);

  // Mixes `frames` stereo frames (interleaved left, right) at the output rate into `out`.
  // This is what the output's thread calls; it never allocates unless it may wait for
  // sources.
  void Render(int16_t* out, uint32_t frames);
  uint32_t OutputRate() const;
  // Buffers that exist now.
  size_t BufferCount() const;

 private:
  // A new channel of the format, given its samples by `fill`, joined to the mix.
  // Lets each fed buffer's source wait for the frames the next `frames` output frames read.
  void AwaitSources(uint32_t frames);
  template <class Fill>
  std::unique_ptr<SoundBuffer> AddChannel(const WaveFormat& format, bool globalFocus,
                                          AudioError* error, Fill fill);

  std::shared_ptr<audio_detail::MixerCore> core_;
};

// The sound output with its mixer. The real one feeds an audio device from its own thread;
// the null one renders only when asked.
class Audio {
 public:
  virtual ~Audio() = default;
  Mixer& mixer() { return *mixer_; }
  // A new buffer of the mixer (see Mixer::CreateBuffer).
  virtual std::unique_ptr<SoundBuffer> CreateBuffer(const WaveFormat& format, uint32_t bytes,
                                                    bool globalFocus, AudioError* error = nullptr) {
    return mixer_->CreateBuffer(format, bytes, globalFocus, error);
  }
  // Whether a real device plays the mix (false: the game goes on silently).
  virtual bool HasDevice() const = 0;

 protected:
  explicit Audio(uint32_t outputRate) : mixer_(std::make_unique<Mixer>(outputRate)) {}
  std::unique_ptr<Mixer> mixer_;
};

}  // namespace platform
