/*
 * Mixes playing sound channels into blocks of 16-bit interleaved stereo. Each sound buffer edits
 * its own channel under the core's lock, and the render loop takes that lock for one block at a
 * time, so changes land between blocks. Within a block every playing channel adds into 32-bit
 * sums, which are clamped at the end. Channels with a stream source are first fed the frames they
 * are about to read, and the render loop may wait for those sources before it locks. Mixer and
 * buffers share ownership of the core, so either may go first.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#include "platform/audio/audio.h"

namespace platform {
namespace audio_detail {

// Gains are 16.16 fixed point; 1.0 is 65536, so a 16-bit sample times a gain fits 32 bits.
constexpr int32_t kUnityGain = 65536;

// Two thousand units are a factor of ten in amplitude: -600 gives 10^-0.3 * 65536 = 32846, about
// half. The floor returns exactly 0, so the quietest setting is true silence.
int32_t GainOf(int32_t hundredthsOfDb) {
  if (hundredthsOfDb <= kVolumeMin) return 0;
  if (hundredthsOfDb >= 0) return kUnityGain;
  return static_cast<int32_t>(std::lround(std::pow(10.0, hundredthsOfDb / 2000.0) * kUnityGain));
}

// Owned by its SoundBuffer; the mixer's list only points at it. Format, samples, bytes and frames
// are set before the channel is listed and stay fixed, so they may be read without the lock.
struct Channel {
  WaveFormat format;
  // Empty when the samples are shared.
  std::vector<uint8_t> data;
  // Samples shared with other buffers (read only); `samples` points into them or into `data`.
  std::shared_ptr<const std::vector<uint8_t>> shared;
  const uint8_t* samples = nullptr;
  uint32_t bytes = 0;
  // Whole frames only: 1002 bytes of 4-byte frames make 250, and the last 2 bytes are not played.
  uint32_t frames = 0;
  // Called on the mixing thread, under the mixer's lock, when a play runs off the end.
  std::function<void()> onEnd;
  bool globalFocus = false;

  bool playing = false;
  bool looping = false;
  uint32_t pos = 0;   // frame
  // Stays below outputRate between steps, so adding stepRem carries at most one frame.
  uint32_t frac = 0;  // fraction of a frame, in 1/outputRate units

  int32_t volume = 0;
  int32_t pan = 0;
  uint32_t frequency = 0;
  uint32_t stepInt = 0;  // frequency / outputRate
  uint32_t stepRem = 0;  // frequency % outputRate
  int32_t gainL = kUnityGain;
  int32_t gainR = kUnityGain;

  // A fed buffer: the frames from the cursor on that the source has written already.
  std::shared_ptr<StreamSource> source;
  uint32_t fedAhead = 0;
};

struct MixerCore {
  // A rate of 0 becomes 44100, which keeps the divisions by outputRate valid. At 44100 the scale
  // is 97391, and half a frame (22050) maps to weight 16383.
  explicit MixerCore(uint32_t rate) : outputRate(rate ? rate : 44100) {
    // frac * weightScale >> 17 maps a fraction of a frame to 0..32767.
    weightScale = static_cast<uint32_t>((uint64_t(1) << 32) / outputRate);
  }

  // Guards the channel list, the changing fields of the channels, the settings and the open lock.
  mutable std::mutex lock;
  const uint32_t outputRate;
  std::chrono::milliseconds sourceWait{0};
  // The sources a block waits for, with the frames it reads of each (used only while the
  // mixer may wait).
  std::vector<std::pair<std::shared_ptr<StreamSource>, uint32_t>> awaited;
  uint32_t weightScale = 0;
  bool appActive = true;
  // Not owned; a SoundBuffer takes its channel out before deleting it.
  std::vector<Channel*> channels;
  // A channel adds at most 32768 in magnitude, since gains do not exceed unity, so tens of
  // thousands of full-scale channels fit.
  int32_t accum[kMixBlockFrames * 2] = {};

  // The one open lock: its staging bytes and where they go back.
  std::vector<uint8_t> staging;
  // Null while nothing is locked. There is one for the whole mixer, not one per buffer.
  Channel* lockedChannel = nullptr;
  uint32_t lockedOffset = 0;
  uint32_t lockedBytes = 0;

  // Splitting the step into whole frames and a remainder keeps the pitch exact, with no drift:
  // 48000 at an output of 44100 gives 1 and 3900.
  void UpdateStep(Channel& c) const {
    c.stepInt = c.frequency / outputRate;
    c.stepRem = c.frequency % outputRate;
  }
  // Volume and pan multiply: volume -600 with pan 600 gives right 32846 and left 16462.
  static void UpdateGains(Channel& c) {
    int32_t g = GainOf(c.volume);
    // Pan attenuates only the other side.
    int32_t left = c.pan > 0 ? GainOf(-c.pan) : kUnityGain;
    int32_t right = c.pan < 0 ? GainOf(c.pan) : kUnityGain;
    // In 64 bits, because unity times unity is 2^32.
    c.gainL = static_cast<int32_t>((int64_t(g) * left) >> 16);
    c.gainR = static_cast<int32_t>((int64_t(g) * right) >> 16);
  }

  // The frames the cursor moves over in n output frames.
  uint64_t FramesConsumed(const Channel& c, uint32_t n) const {
    // Gives the same count as stepping frame by frame in Mix: 441 output frames of a 48000 sound
    // at 44100 from frac 0 use 441 + 39 = 480.
    return uint64_t(c.stepInt) * n + (uint64_t(c.frac) + uint64_t(c.stepRem) * n) / outputRate;
  }

  // Has the source write every frame the next n output frames read (the last one
  // interpolates towards the frame after it).
  void Feed(Channel& c, uint32_t n) const {
    // The cursor may end on frame `consumed`, which is read together with the one after it, hence
    // the 2. The ring cannot hold more than its own length.
    uint32_t need = static_cast<uint32_t>(std::min<uint64_t>(FramesConsumed(c, n) + 2, c.frames));
    if (c.fedAhead >= need) return;
    uint32_t align = c.format.blockAlign;
    // New frames follow directly on those already written. In a ring of 1000 with pos 900, 50 fed
    // and 200 needed, writing starts at 950: 50 frames to the end, then 100 from the front.
    uint32_t start = static_cast<uint32_t>((uint64_t(c.pos) + c.fedAhead) % c.frames);
    uint32_t count = need - c.fedAhead;
    uint32_t first = std::min(count, c.frames - start);
    c.source->Produce(c.data.data() + size_t(start) * align, first * align);
    if (count > first) c.source->Produce(c.data.data(), (count - first) * align);
    c.fedAhead = need;
  }

  void Consumed(Channel& c, uint64_t frames) const {
    // A channel that ran off its end is back at frame 0, where what was fed no longer counts. The
    // comparison also keeps the unsigned subtraction from wrapping.
    c.fedAhead =
        !c.playing || frames >= c.fedAhead ? 0 : c.fedAhead - static_cast<uint32_t>(frames);
  }

  // Moves the cursor by n output frames without producing sound.
  void Advance(Channel& c, uint32_t n) const {
    // Does in one go what Mix does frame by frame, so a silenced sound keeps its place and still
    // ends on time.
    uint64_t frac = uint64_t(c.frac) + uint64_t(c.stepRem) * n;
    uint64_t pos = uint64_t(c.pos) + uint64_t(c.stepInt) * n + frac / outputRate;
    c.frac = static_cast<uint32_t>(frac % outputRate);
    if (pos >= c.frames) {
      if (c.looping) {
        pos %= c.frames;
      } else {
        c.playing = false;
        // Rewound, so that the next Play starts from the beginning.
        pos = 0;
        c.frac = 0;
        if (c.onEnd) c.onEnd();
      }
    }
    c.pos = static_cast<uint32_t>(pos);
  }

  // Brings every format to the signed 16-bit range.
  template <bool Stereo, bool Eight>
  static int32_t Sample(const Channel& c, uint32_t frame, int side) {
    if constexpr (Eight) {
      const uint8_t* p = c.samples + size_t(frame) * (Stereo ? 2 : 1) + (Stereo ? side : 0);
      // Eight-bit samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes
      // 32512.
      return (int32_t(*p) - 128) << 8;
    } else {
      const uint8_t* p = c.samples + size_t(frame) * (Stereo ? 4 : 2) + (Stereo ? side * 2 : 0);
      // Put together from bytes, low one first, so neither alignment nor the host's byte order
      // matters.
      return int16_t(uint16_t(p[0] | p[1] << 8));
    }
  }

  // One instance for each format, which keeps format tests out of the inner loop.
  template <bool Stereo, bool Eight>
  void Mix(Channel& c, int32_t* acc, uint32_t n) const {
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t next = c.pos + 1;
      // The last frame blends into frame 0 when looping, for a smooth seam; otherwise it is held,
      // so nothing past the end is read.
      if (next >= c.frames) next = c.looping ? 0 : c.pos;
      int32_t w = static_cast<int32_t>((uint64_t(c.frac) * weightScale) >> 17);  // 0..32767
      int32_t a = Sample<Stereo, Eight>(c, c.pos, 0);
      int32_t b = Sample<Stereo, Eight>(c, next, 0);
      // The largest difference, 65535, times 32767 still fits in 32 bits.
      int32_t left = a + (((b - a) * w) >> 15);
      int32_t right = left;
      if constexpr (Stereo) {
        a = Sample<Stereo, Eight>(c, c.pos, 1);
        b = Sample<Stereo, Eight>(c, next, 1);
        right = a + (((b - a) * w) >> 15);
      }
      acc[2 * i] += (left * c.gainL) >> 16;
      acc[2 * i + 1] += (right * c.gainR) >> 16;

      c.frac += c.stepRem;
      if (c.frac >= outputRate) {
        c.frac -= outputRate;
        ++c.pos;
      }
      c.pos += c.stepInt;
      if (c.pos >= c.frames) {
        if (c.looping) {
          // A modulo rather than one subtraction, since a fast step through a very short buffer
          // can pass its end more than once.
          c.pos %= c.frames;
        } else {
          c.playing = false;
          c.pos = 0;
          c.frac = 0;
          if (c.onEnd) c.onEnd();
          return;
        }
      }
    }
  }

  // Mixes (or, while silent, only advances) n output frames of one channel into acc.
  void MixChannel(Channel& c, int32_t* acc, uint32_t n) const {
    // While the application is inactive, only channels with global focus are heard; the others run
    // on silently.
    if (!appActive && !c.globalFocus) {
      Advance(c, n);
      return;
    }
    bool stereo = c.format.channels == 2;
    bool eight = c.format.bitsPerSample == 8;
    if (stereo && eight)
      Mix<true, true>(c, acc, n);
    else if (stereo)
      Mix<true, false>(c, acc, n);
    else if (eight)
      Mix<false, true>(c, acc, n);
    else
      Mix<false, false>(c, acc, n);
  }

  // A fed channel goes in pieces short enough that what they read fits in its buffer.
  void MixFed(Channel& c, int32_t* acc, uint32_t n) const {
    // Feed needs two frames beyond those consumed. With 1002 frames of a 22050 sound at 44100,
    // room is 1000 and a piece is at most 2000 output frames. At least 1, so that the loop gets
    // on.
    uint64_t room = c.frames > 2 ? c.frames - 2 : 1;
    uint64_t most = std::max<uint64_t>(1, room * outputRate / std::max<uint32_t>(c.frequency, 1));
    for (uint32_t done = 0; done < n && c.playing;) {
      uint32_t m = static_cast<uint32_t>(std::min<uint64_t>(n - done, most));
      Feed(c, m);
      // Taken before mixing, because mixing changes the frac it is worked out from.
      uint64_t consumed = FramesConsumed(c, m);
      MixChannel(c, acc + 2 * size_t(done), m);
      Consumed(c, consumed);
      done += m;
    }
  }

  // The caller holds the lock, and n must not exceed kMixBlockFrames, the size of accum.
  void MixBlock(int16_t* out, uint32_t n) {
    std::memset(accum, 0, sizeof(int32_t) * 2 * n);
    for (Channel* c : channels) {
      if (!c->playing) continue;
      if (c->source)
        MixFed(*c, accum, n);
      else
        MixChannel(*c, accum, n);
    }
    for (uint32_t i = 0; i < 2 * n; ++i) {
      // Clamped only after all channels are in, so loud sounds of opposite sign can still cancel
      // out.
      out[i] = static_cast<int16_t>(std::clamp(accum[i], -32768, 32767));
    }
  }
};

// The mixing code relies on this: blockAlign is never 0 when dividing by it, and it matches the
// strides in Sample (stereo 16-bit: 2 * 16 / 8 = 4).
bool ValidFormat(const WaveFormat& f) {
  if (f.formatTag != 1) return false;
  if (f.channels != 1 && f.channels != 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
  return f.samplesPerSec >= kFrequencyMin && f.samplesPerSec <= kFrequencyMax;
}

}  // namespace audio_detail

using audio_detail::Channel;
using audio_detail::MixerCore;

// Takes over the channel, which AddChannel lists afterwards.
SoundBuffer::SoundBuffer(std::shared_ptr<MixerCore> core, Channel* channel)
    : core_(std::move(core)), channel_(channel) {}

// Unlisting and deleting happen under the lock, so a block being mixed never meets a dead channel.
// A lock still open is dropped without writing back. The source is moved out to be released after
// the mutex.
SoundBuffer::~SoundBuffer() {
  std::shared_ptr<StreamSource> source;
  {
    std::lock_guard<std::mutex> g(core_->lock);
    auto& list = core_->channels;
    list.erase(std::remove(list.begin(), list.end(), channel_), list.end());
    if (core_->lockedChannel == channel_) core_->lockedChannel = nullptr;
    source = std::move(channel_->source);
    delete channel_;
  }
}

// Hands out a copy, so the mixer goes on playing the old bytes until Unlock. Zero bytes means the
// whole buffer from its start. Fails while another lock is open, as there is one staging area.
bool SoundBuffer::Lock(uint32_t offset, uint32_t bytes, LockSpans& out) {
  out = {};
  std::lock_guard<std::mutex> g(core_->lock);
  Channel& c = *channel_;
  if (c.shared) return false;  // shared samples are read only
  uint32_t size = static_cast<uint32_t>(c.data.size());
  if (bytes == 0) {
    offset = 0;
    bytes = size;
  }
  if (core_->lockedChannel || offset >= size || bytes > size) return false;
  auto& staging = core_->staging;
  try {
    if (staging.size() < bytes) staging.resize(bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A range past the end wraps round: 300 bytes at 900 in a buffer of 1000 give spans of 100 and
  // 200.
  uint32_t first = std::min(bytes, size - offset);
  std::memcpy(staging.data(), c.data.data() + offset, first);
  std::memcpy(staging.data() + first, c.data.data(), bytes - first);
  out.first = staging.data();
  out.firstBytes = first;
  if (bytes > first) {
    out.second = staging.data() + first;
    out.secondBytes = bytes - first;
  }
  core_->lockedChannel = channel_;
  core_->lockedOffset = offset;
  core_->lockedBytes = bytes;
  return true;
}

// Copies back the whole range recorded by Lock, whatever lengths the spans carry; only their first
// pointer is checked. A refused call leaves the lock open.
bool SoundBuffer::Unlock(const LockSpans& spans) {
  std::lock_guard<std::mutex> g(core_->lock);
  if (core_->lockedChannel != channel_ || spans.first != core_->staging.data()) return false;
  Channel& c = *channel_;
  uint32_t size = static_cast<uint32_t>(c.data.size());
  uint32_t offset = core_->lockedOffset, bytes = core_->lockedBytes;
  uint32_t first = std::min(bytes, size - offset);
  std::memcpy(c.data.data() + offset, core_->staging.data(), first);
  std::memcpy(c.data.data(), core_->staging.data() + first, bytes - first);
  core_->lockedChannel = nullptr;
  // A whole long sound goes through the staging bytes once, at its load: do not keep that.
  constexpr size_t kKeep = 1 << 20;
  // Swapping with an empty vector frees the memory, which clear() would not.
  if (core_->staging.size() > kKeep) std::vector<uint8_t>().swap(core_->staging);
  return true;
}

// Goes on from the current cursor without rewinding; on a sound already playing it only changes
// the looping.
bool SoundBuffer::Play(bool looping) {
  std::lock_guard<std::mutex> g(core_->lock);
  channel_->playing = true;
  channel_->looping = looping;
  return true;
}

// Keeps the cursor and the frames fed ahead, so Play resumes there. The end callback is not
// called.
bool SoundBuffer::Stop() {
  std::lock_guard<std::mutex> g(core_->lock);
  channel_->playing = false;
  return true;
}

bool SoundBuffer::SetCurrentPosition(uint32_t byteOffset) {
  std::lock_guard<std::mutex> g(core_->lock);
  Channel& c = *channel_;
  if (byteOffset >= c.bytes) return false;
  // Rounds down to a whole frame. The min covers a trailing partial frame: byte 1001 of 1002 with
  // 4-byte frames gives 250, held to 249.
  c.pos = std::min(byteOffset / c.format.blockAlign, c.frames - 1);
  c.frac = 0;
  // Frames fed after the old cursor do not lie after the new one, so the source writes afresh.
  c.fedAhead = 0;
  return true;
}

uint32_t SoundBuffer::CurrentPosition() const {
  std::lock_guard<std::mutex> g(core_->lock);
  return channel_->pos * channel_->format.blockAlign;
}

bool SoundBuffer::IsPlaying() const {
  std::lock_guard<std::mutex> g(core_->lock);
  return channel_->playing;
}

// False once stopped, even if the last play looped.
bool SoundBuffer::IsLooping() const {
  std::lock_guard<std::mutex> g(core_->lock);
  return channel_->playing && channel_->looping;
}

// Out-of-range values are refused, not clamped, and the old volume stays.
bool SoundBuffer::SetVolume(int32_t v) {
  if (v < kVolumeMin || v > kVolumeMax) return false;
  std::lock_guard<std::mutex> g(core_->lock);
  channel_->volume = v;
  MixerCore::UpdateGains(*channel_);
  return true;
}

int32_t SoundBuffer::Volume() const {
  std::lock_guard<std::mutex> g(core_->lock);
  return channel_->volume;
}

bool SoundBuffer::SetPan(int32_t pan) {
  if (pan < kPanLeft || pan > kPanRight) return false;
  std::lock_guard<std::mutex> g(core_->lock);
  channel_->pan = pan;
  MixerCore::UpdateGains(*channel_);
  return true;
}

int32_t SoundBuffer::Pan() const {
  std::lock_guard<std::mutex> g(core_->lock);
  return channel_->pan;
}

// The fraction counts in output-rate units, so it stays valid and the cursor does not jump.
bool SoundBuffer::SetFrequency(uint32_t hz) {
  if (hz < kFrequencyMin || hz > kFrequencyMax) return false;
  std::lock_guard<std::mutex> g(core_->lock);
  channel_->frequency = hz;
  core_->UpdateStep(*channel_);
  return true;
}

uint32_t SoundBuffer::Frequency() const {
  std::lock_guard<std::mutex> g(core_->lock);
  return channel_->frequency;
}

uint32_t SoundBuffer::Size() const { return channel_->bytes; }

// The callback runs with the mixer's lock held, and that mutex is not recursive, so it must not
// call methods here that take the lock.
void SoundBuffer::SetEndCallback(std::function<void()> onEnd) {
  std::lock_guard<std::mutex> g(core_->lock);
  channel_->onEnd = std::move(onEnd);
}

const WaveFormat& SoundBuffer::Format() const { return channel_->format; }

// The new source writes from the cursor on, over what the old one had fed ahead. Null ends the
// feeding, and the channel then plays its data as a plain buffer.
void SoundBuffer::SetStreamSource(std::shared_ptr<StreamSource> source) {
  std::shared_ptr<StreamSource> old;
  {
    std::lock_guard<std::mutex> g(core_->lock);
    old = std::move(channel_->source);
    channel_->source = std::move(source);
    channel_->fedAhead = 0;
  }
  // The old source goes outside the lock: its destructor may take locks of its own.
}

Mixer::Mixer(uint32_t outputRate) : core_(std::make_shared<MixerCore>(outputRate)) {}

Mixer::~Mixer() = default;

// Builds the channel completely before listing it, so the mixing thread never sees it half set.
// `fill` supplies the samples and sizes; `error` may be null.
template <class Fill>
std::unique_ptr<SoundBuffer> Mixer::AddChannel(const WaveFormat& format, bool globalFocus,
                                               AudioError* error, Fill fill) {
  Channel* c = nullptr;
  std::unique_ptr<SoundBuffer> buffer;
  try {
    c = new Channel;
    c->format = format;
    fill(*c);
    c->globalFocus = globalFocus;
    c->frequency = format.samplesPerSec;
    core_->UpdateStep(*c);
    MixerCore::UpdateGains(*c);
    buffer.reset(new SoundBuffer(core_, c));
    std::lock_guard<std::mutex> g(core_->lock);
    core_->channels.push_back(c);
  } catch (const std::bad_alloc&) {
    // Once the buffer exists it owns the channel and deletes it on return, so deleting here too
    // would free it twice.
    if (!buffer) delete c;
    if (error) *error = AudioError::OutOfMemory;
    return nullptr;
  }
  if (error) *error = AudioError::None;
  return buffer;
}

std::unique_ptr<SoundBuffer> Mixer::CreateBuffer(const WaveFormat& format, uint32_t bytes,
                                                 bool globalFocus, AudioError* error) {
  auto fail = [&](AudioError e) {
    if (error) *error = e;
    return std::unique_ptr<SoundBuffer>();
  };
  if (!audio_detail::ValidFormat(format)) return fail(AudioError::BadFormat);
  // At least one whole frame is needed, because the cursor is taken modulo the frame count.
  if (bytes < kBufferBytesMin || bytes > kBufferBytesMax || bytes < format.blockAlign)
    return fail(AudioError::InvalidParam);
  return AddChannel(format, globalFocus, error, [&](Channel& c) {
    // Starts as silence, which is 0x80 for unsigned 8-bit samples.
    c.data.assign(bytes, format.bitsPerSample == 8 ? 0x80 : 0);
    c.samples = c.data.data();
    c.bytes = bytes;
    c.frames = bytes / format.blockAlign;
  });
}

std::unique_ptr<SoundBuffer> Mixer::CreateSharedBuffer(
    const WaveFormat& format, std::shared_ptr<const std::vector<uint8_t>> samples,
    bool globalFocus, AudioError* error) {
  auto fail = [&](AudioError e) {
    if (error) *error = e;
    return std::unique_ptr<SoundBuffer>();
  };
  if (!audio_detail::ValidFormat(format)) return fail(AudioError::BadFormat);
  if (!samples || samples->size() < kBufferBytesMin || samples->size() > kBufferBytesMax ||
      samples->size() < format.blockAlign)
    return fail(AudioError::InvalidParam);
  return AddChannel(format, globalFocus, error, [&](Channel& c) {
    c.shared = std::move(samples);
    c.samples = c.shared->data();
    c.frames = static_cast<uint32_t>(c.shared->size() / format.blockAlign);
    // Rounded down to whole frames, unlike the size of a created buffer.
    c.bytes = c.frames * format.blockAlign;
  });
}

// Zero or less turns waiting off.
void Mixer::SetSourceWait(std::chrono::milliseconds most) {
  std::lock_guard<std::mutex> g(core_->lock);
  core_->sourceWait = most;
}

void Mixer::SetAppActive(bool active) {
  std::lock_guard<std::mutex> g(core_->lock);
  core_->appActive = active;
}

// Gathers the sources under the lock and waits without it. The shared pointers keep a source alive
// if its buffer goes meanwhile. The list itself is used unlocked, so only one thread may render at
// a time.
void Mixer::AwaitSources(uint32_t n) {
  std::chrono::milliseconds most;
  auto& awaited = core_->awaited;
  {
    std::lock_guard<std::mutex> g(core_->lock);
    most = core_->sourceWait;
    if (most.count() <= 0) return;
    for (Channel* c : core_->channels) {
      if (!c->playing || !c->source) continue;
      // All the block reads, though a small ring is fed it in pieces.
      uint64_t need = core_->FramesConsumed(*c, n) + 2;
      // Each source gets the full time limit in turn, so several late ones add up.
      if (need > c->fedAhead)
        awaited.emplace_back(c->source,
                             uint32_t(std::min<uint64_t>(need - c->fedAhead, UINT32_MAX)));
    }
  }
  // Outside the lock: the main thread's calls go on meanwhile.
  for (auto& [source, frames] : awaited) source->Await(frames, most);
  awaited.clear();
}

// `out` must hold 2 * frames samples. The lock is let go between blocks, so other threads' calls
// get in during a long render.
void Mixer::Render(int16_t* out, uint32_t frames) {
  while (frames > 0) {
    uint32_t n = std::min(frames, kMixBlockFrames);
    AwaitSources(n);
    {
      std::lock_guard<std::mutex> g(core_->lock);
      core_->MixBlock(out, n);
    }
    out += 2 * n;
    frames -= n;
  }
}

uint32_t Mixer::OutputRate() const { return core_->outputRate; }

// Counts stopped buffers too.
size_t Mixer::BufferCount() const {
  std::lock_guard<std::mutex> g(core_->lock);
  return core_->channels.size();
}

}  // namespace platform
