#include "platform/media/stream_feeder.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// What the feeder and its decoding thread share; the thread holds it too, so that a thread
// still inside a read when the feeder goes finishes on it alone.
struct StreamFeeder::Shared {
  Shared(std::unique_ptr<SoundStream> s, const WaveFormat& format)
      : stream(std::move(s)),
        align(format.blockAlign),
        silence(format.bitsPerSample == 8 ? 0x80 : 0),
        scratch(size_t(kMediaReadFrames) * align),
        window(size_t(kMediaAheadFrames) * align) {}

  // The decoding thread's alone, used with the lock let go.
  const std::unique_ptr<SoundStream> stream;
  const uint32_t align;
  const uint8_t silence;
  std::vector<uint8_t> scratch;

  // The rest under the lock.
  mutable std::mutex lock;
  std::condition_variable changed;
  // Decoded frames not yet fed, `count` of them from `head` on, round the window.
  std::vector<uint8_t> window;
  uint32_t head = 0;
  uint32_t count = 0;
  uint64_t generation = 0;  // one more at each seek: what was read for an older one is dropped
  bool seekPending = false;
  uint64_t target = 0;
  uint64_t decoded = 0;     // the stream frame the decoder reads next
  uint64_t passFrames = 0;  // frames read since the decoder last sought
  bool passEnded = false;   // the stream gave all it holds from where it was sought
  bool failed = false;      // the decoder gave up: the stream is over
  uint64_t loopFrames = 0;  // the stream's length, found where it first looped
  bool looping = false;
  bool told = false;  // the end was told
  bool reading = false;
  Clock::time_point readSince;
  bool stopping = false;
  Fed fed;
  std::function<void()> onEnd;

  bool WrapWanted() const { return passEnded && looping && passFrames > 0 && !failed; }
  // No more frames will come from here on.
  bool Exhausted() const { return failed || (passEnded && !WrapWanted()); }

  void Push(const uint8_t* p, uint32_t frames) {
    const uint32_t at = (head + count) % kMediaAheadFrames;
    const uint32_t first = std::min(frames, kMediaAheadFrames - at);
    std::memcpy(window.data() + size_t(at) * align, p, size_t(first) * align);
    std::memcpy(window.data(), p + size_t(first) * align, size_t(frames - first) * align);
    count += frames;
  }
  uint32_t Pop(uint8_t* out, uint32_t frames) {
    const uint32_t n = std::min(frames, count);
    const uint32_t first = std::min(n, kMediaAheadFrames - head);
    std::memcpy(out, window.data() + size_t(head) * align, size_t(first) * align);
    std::memcpy(out + size_t(first) * align, window.data(), size_t(n - first) * align);
    head = (head + n) % kMediaAheadFrames;
    count -= n;
    return n;
  }

  // Calls into the stream with the lock let go; whether no seek came meanwhile.
  template <class F>
  bool Outside(std::unique_lock<std::mutex>& g, F f) {
    const uint64_t before = generation;
    reading = true;
    readSince = Clock::now();
    g.unlock();
    f();
    g.lock();
    reading = false;
    return generation == before;
  }
};

std::shared_ptr<StreamFeeder> StreamFeeder::Start(std::unique_ptr<SoundStream> stream,
                                                  const WaveFormat& format) {
  if (!stream || format.blockAlign == 0) return nullptr;
  auto shared = std::make_shared<Shared>(std::move(stream), format);
  std::shared_ptr<StreamFeeder> feeder(new StreamFeeder(shared));
  try {
    feeder->thread_ = std::thread([shared] { Decode(shared); });
  } catch (const std::system_error&) {
    return nullptr;
  }
  return feeder;
}

StreamFeeder::~StreamFeeder() {
  bool busy = false;
  {
    std::lock_guard g(shared_->lock);
    shared_->stopping = true;
    busy = shared_->reading;
  }
  shared_->changed.notify_all();
  if (!thread_.joinable()) return;
  // A thread inside a read that does not come back is not waited for: it ends by itself
  // when the read does, and the stream goes with it.
  if (busy)
    thread_.detach();
  else
    thread_.join();
}

void StreamFeeder::Decode(const std::shared_ptr<Shared>& shared) {
  Shared& s = *shared;
  std::unique_lock g(s.lock);
  try {
    while (true) {
      s.changed.wait(g, [&] {
        return s.stopping || s.seekPending || s.WrapWanted() ||
               (!s.passEnded && s.count + kMediaReadFrames <= kMediaAheadFrames);
      });
      if (s.stopping) return;
      if (s.seekPending) {
        s.seekPending = false;
        const uint64_t to = s.target;
        if (s.Outside(g, [&] { s.stream->Seek(to); })) {
          s.decoded = to;
          s.passFrames = 0;
          s.passEnded = false;
        }
        continue;
      }
      if (s.WrapWanted()) {
        // Round again from the start, in the same run of frames.
        const uint64_t length = s.decoded;
        if (s.Outside(g, [&] { s.stream->Seek(0); })) {
          s.loopFrames = length;
          s.decoded = 0;
          s.passFrames = 0;
          s.passEnded = false;
        }
        continue;
      }
      uint32_t got = 0;
      if (!s.Outside(g, [&] { got = s.stream->Read(s.scratch.data(), kMediaReadFrames); }))
        continue;
      s.Push(s.scratch.data(), got);
      s.decoded += got;
      s.passFrames += got;
      if (got < kMediaReadFrames) s.passEnded = true;
      s.changed.notify_all();
    }
  } catch (const std::exception&) {
    // Out of memory deep in a decoder: the stream ends here.
    if (!g.owns_lock()) g.lock();
    s.reading = false;
    s.failed = true;
    s.changed.notify_all();
  }
}

void StreamFeeder::Produce(uint8_t* out, uint32_t bytes) {
  Shared& s = *shared_;
  std::lock_guard g(s.lock);
  const uint32_t frames = bytes / s.align;
  const uint32_t got = s.Pop(out, frames);
  std::memset(out + size_t(got) * s.align, s.silence, bytes - size_t(got) * s.align);
  s.fed.written += frames;
  s.fed.taken += got;
  s.fed.frame += got;
  if (s.loopFrames && s.fed.frame >= s.loopFrames) s.fed.frame %= s.loopFrames;
  if (got) s.changed.notify_all();
  if (!s.told && s.count == 0 && s.Exhausted()) {
    s.told = true;
    if (s.onEnd) s.onEnd();
  }
}

void StreamFeeder::Await(uint32_t frames, std::chrono::milliseconds most) {
  Shared& s = *shared_;
  // The decoder stops short of a full window by less than one read.
  frames = std::min(frames, kMediaAheadFrames - kMediaReadFrames);
  std::unique_lock g(s.lock);
  // Waits while the decoder gets on; a read that takes longer than `most` is a stall.
  while (!s.stopping && s.count < frames && !s.Exhausted()) {
    const Clock::time_point until = (s.reading ? s.readSince : Clock::now()) + most;
    if (Clock::now() >= until) return;
    s.changed.wait_until(g, until);
  }
}

StreamFeeder::Fed StreamFeeder::Snapshot() const {
  std::lock_guard g(shared_->lock);
  Fed f = shared_->fed;
  f.loop = shared_->loopFrames;
  return f;
}

void StreamFeeder::Seek(uint64_t frame) {
  Shared& s = *shared_;
  {
    std::lock_guard g(s.lock);
    ++s.generation;
    s.seekPending = true;
    s.target = frame;
    s.head = s.count = 0;
    s.passEnded = false;
    s.told = false;
    s.fed = {};
    s.fed.frame = frame;
  }
  s.changed.notify_all();
}

void StreamFeeder::SetLooping(bool on) {
  {
    std::lock_guard g(shared_->lock);
    shared_->looping = on;
  }
  shared_->changed.notify_all();
}

void StreamFeeder::SetEndCallback(std::function<void()> onEnd) {
  std::lock_guard g(shared_->lock);
  shared_->onEnd = std::move(onEnd);
}

}  // namespace platform
