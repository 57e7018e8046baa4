#include "platform/media/container_claims.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/library_step.h"

namespace platform {
namespace {

constexpr uint32_t Tag(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
         uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint64_t Be64(const uint8_t* p) { return uint64_t(Be32(p)) << 32 | Be32(p + 4); }

// Sums and products that stop at the largest value instead of wrapping.
uint64_t Add(uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; }
uint64_t Mul(uint64_t a, uint64_t b) { return b && a > UINT64_MAX / b ? UINT64_MAX : a * b; }

// Samples of a constant size may be coded a few to a byte (compressed sound whose table
// counts its decoded frames); more than this many a byte of the file is no honest claim.
constexpr uint64_t kSamplesPerByteMax = 16;
// Samples FFmpeg puts in one index entry, at the fewest, when it reads plain sound in chunks.
constexpr uint64_t kChunkSamplesPerEntryMin = 160;
// Boxes looked at in one file, and how deep they nest: far beyond what films hold.
constexpr int kBoxesMax = 100000;
constexpr int kDepthMax = 12;

struct Box {
  uint32_t type = 0;
  uint64_t body = 0;
  uint64_t end = 0;
};

// What one track's tables claim.
struct Track {
  uint32_t handler = 0;
  uint64_t samples = 0;
  uint64_t sampleSize = 0;       // 0: each sample has its entry in the table
  uint64_t sampleTableBits = 0;  // the bits of that table the file holds
  uint64_t sampleFieldBits = 32;
  uint64_t chunks = 0;
  uint32_t timeRuns = 0;
  uint32_t firstDelta = 0;
  uint64_t runsAt = 0;  // the runs of chunks (first chunk, samples a chunk, description)
  uint64_t runs = 0;
};

class Walk {
 public:
  Walk(int fd, uint64_t size) : fd_(fd), size_(size) {}

  bool Fits() {
    Children(0, size_, 0, nullptr);
    return fits_ && !step_.Over() && Mul(entries_, kMediaIndexEntryBytes) <= kMediaIndexBytesMax;
  }

 private:
  bool Read(uint64_t at, uint8_t* out, size_t n) const {
    if (at > size_ || n > size_ - at) return false;
    size_t got = 0;
    while (got < n) {
      ssize_t r = pread(fd_, out + got, n - got, off_t(at + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += size_t(r);
    }
    return true;
  }

  // The box at `at` of a parent that ends at `end`.
  bool ReadBox(uint64_t at, uint64_t end, Box& box) const {
    uint8_t h[16];
    if (end - at < 8 || !Read(at, h, 8)) return false;
    uint64_t size = Be32(h), header = 8;
    box.type = Be32(h + 4);
    if (size == 1) {
      if (end - at < 16 || !Read(at + 8, h + 8, 8)) return false;
      size = Be64(h + 8);
      header = 16;
    } else if (size == 0) {
      size = end - at;
    }
    if (size < header || size > end - at) return false;
    box.body = at + header;
    box.end = at + size;
    return true;
  }

  // The fields of a full box after its version and flags: `n` words, when it holds them.
  bool Fields(const Box& box, uint32_t* out, int n) const {
    uint8_t b[16];
    if (box.end - box.body < 4 + 4 * uint64_t(n) || !Read(box.body + 4, b, 4 * size_t(n)))
      return false;
    for (int i = 0; i < n; ++i) out[i] = Be32(b + 4 * i);
    return true;
  }

  void Children(uint64_t at, uint64_t end, int depth, Track* track) {
    if (depth > kDepthMax) return;
    Box box;
    while (at < end && fits_ && ++boxes_ <= kBoxesMax && ReadBox(at, end, box)) {
      Look(box, depth, track);
      at = box.end;
    }
  }

  void Look(const Box& box, int depth, Track* track) {
    uint32_t f[3] = {};
    switch (box.type) {
      case Tag("moov"):
      case Tag("mdia"):
      case Tag("minf"):
      case Tag("stbl"):
      case Tag("moof"):
      case Tag("traf"):
        Children(box.body, box.end, depth + 1, track);
        return;
      case Tag("trak"): {
        Track t;
        Children(box.body, box.end, depth + 1, &t);
        Account(t);
        return;
      }
      case Tag("trun"):
        // Each sample of a fragment is an entry of the index, whether or not it has fields.
        if (Fields(box, f, 1)) entries_ = Add(entries_, f[0]);
        return;
      default:
        break;
    }
    if (!track) return;
    switch (box.type) {
      case Tag("hdlr"):
        // The media's own handler comes first; QuickTime's data handler follows in "minf".
        if (!track->handler && Fields(box, f, 2)) track->handler = f[1];
        break;
      case Tag("stsz"):
        if (Fields(box, f, 2)) {
          track->sampleSize = f[0];
          track->samples = f[1];
          track->sampleFieldBits = 32;
          track->sampleTableBits = (box.end - box.body - 12) * 8;
        }
        break;
      case Tag("stz2"):
        if (Fields(box, f, 2)) {
          track->sampleSize = 0;
          track->samples = f[1];
          track->sampleFieldBits = std::max<uint64_t>(f[0] & 0xFF, 1);
          track->sampleTableBits = (box.end - box.body - 12) * 8;
        }
        break;
      case Tag("stco"):
      case Tag("co64"):
        if (Fields(box, f, 1)) track->chunks = f[0];
        break;
      case Tag("stts"):
        if (Fields(box, f, 3)) {
          track->timeRuns = f[0];
          track->firstDelta = f[2];
        } else if (Fields(box, f, 1)) {
          track->timeRuns = f[0];
        }
        break;
      case Tag("stsc"):
        if (Fields(box, f, 1)) {
          track->runsAt = box.body + 8;
          // FFmpeg reads the runs it is told of as far as the file goes.
          track->runs = std::min<uint64_t>(f[0], (size_ - track->runsAt) / 12);
        }
        break;
      default:
        break;
    }
  }

  void Account(const Track& t) {
    // Plain sound timed one unit a sample is read in chunks, a few entries a chunk; every
    // other track has one entry a sample.
    bool inChunks = t.handler == Tag("soun") && t.timeRuns == 1 && t.firstDelta == 1;
    if (!inChunks) {
      entries_ = Add(entries_, t.samples);
      if (t.sampleSize ? Mul(t.samples, t.sampleSize) > Mul(size_, kSamplesPerByteMax)
                       : Mul(t.samples, t.sampleFieldBits) > t.sampleTableBits)
        fits_ = false;
      return;
    }
    uint64_t entries = 0, samples = 0;
    uint32_t first = 0, perChunk = 0;
    auto run = [&](uint64_t next) {
      uint64_t chunks = next > first ? next - first : 0;
      entries = Add(entries, Mul(chunks, (uint64_t(perChunk) + kChunkSamplesPerEntryMin - 1) /
                                             kChunkSamplesPerEntryMin));
      samples = Add(samples, Mul(chunks, perChunk));
    };
    std::vector<uint8_t> block;
    for (uint64_t i = 0; i < t.runs && fits_;) {
      size_t n = size_t(std::min<uint64_t>(t.runs - i, 4096));
      block.resize(n * 12);
      if (!Read(t.runsAt + i * 12, block.data(), block.size()) || step_.Over()) break;
      for (size_t k = 0; k < n; ++k, ++i) {
        uint32_t nextFirst = Be32(&block[k * 12]);
        if (i > 0) run(nextFirst);
        first = nextFirst;
        perChunk = Be32(&block[k * 12 + 4]);
      }
    }
    if (t.runs > 0) run(Add(t.chunks, 1));
    entries_ = Add(entries_, entries);
    if (Mul(samples, std::max<uint64_t>(t.sampleSize, 1)) > Mul(size_, kSamplesPerByteMax))
      fits_ = false;
  }

  int fd_;
  uint64_t size_;
  LibraryStep step_;
  int boxes_ = 0;
  uint64_t entries_ = 0;
  bool fits_ = true;
};

}  // namespace

bool SampleTablesFit(int fd, uint64_t size) { return Walk(fd, size).Fits(); }

}  // namespace platform
