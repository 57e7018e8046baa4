#include "media/sound/riff_wave.h"

#include <cstring>

#include "common/bytes.h"

namespace moSound {
namespace {

struct Chunk {
  uint32_t id = 0;
  uint32_t size = 0;
  uint32_t form = 0;        // RIFF and LIST only
  uint64_t dataOffset = 0;  // just after the size field
};

uint32_t Fourcc(const char (&s)[5]) { return LoadU32(reinterpret_cast<const uint8_t*>(s)); }

// The extensible format block: the 18 bytes of the plain one with the tag 0xFFFE, then at
// least 22 extra bytes: the bits that carry the sample within its container, the speaker
// mask and the GUID of the subformat.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kExtensibleExtra = 22;
constexpr size_t kValidBitsAt = 18;
constexpr size_t kChannelMaskAt = 20;
constexpr size_t kSubFormatAt = 24;
static_assert(kChannelMaskAt == kValidBitsAt + 2 && kSubFormatAt == kChannelMaskAt + 4);
static_assert(kSubFormatAt + 16 == kWaveFormatExSize + kExtensibleExtra);
constexpr uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// PCM written in the extensible layout: the subformat is PCM, the block holds all of the
// layout, and the sample's bits fit its container.
bool IsExtensiblePcm(std::span<const uint8_t> block) {
  if (block.size() < kWaveFormatExSize + kExtensibleExtra) return false;
  if (LoadU16(&block[0]) != kFormatExtensible || LoadU16(&block[16]) < kExtensibleExtra)
    return false;
  if (std::memcmp(&block[kSubFormatAt], kPcmSubFormat, sizeof kPcmSubFormat) != 0) return false;
  uint16_t validBits = LoadU16(&block[kValidBitsAt]);
  return validBits > 0 && validBits <= LoadU16(&block[14]);
}

// A walk over a file image with a read position, as an open multimedia file has.
class RiffReader {
 public:
  explicit RiffReader(std::span<const uint8_t> file) : file_(file) {}

  // Reads the chunk header at the position; the position moves into its data (past the
  // form type for RIFF and LIST).
  bool Descend(Chunk& out) {
    if (pos_ + 8 > file_.size()) return false;
    out.id = LoadU32(&file_[pos_]);
    out.size = LoadU32(&file_[pos_ + 4]);
    out.dataOffset = pos_ + 8;
    pos_ += 8;
    if (out.id == Fourcc("RIFF") || out.id == Fourcc("LIST")) {
      if (pos_ + 4 > file_.size()) return false;
      out.form = LoadU32(&file_[pos_]);
      pos_ += 4;
    }
    return true;
  }

  // Finds the sub-chunk `id` of `parent` from the position on, skipping every other chunk
  // by its size rounded up to even.
  bool Find(const Chunk& parent, uint32_t id, Chunk& out) {
    uint64_t end = parent.dataOffset + parent.size;
    while (pos_ + 8 <= end) {
      if (!Descend(out)) return false;
      if (out.id == id) return true;
      pos_ = out.dataOffset + out.size + (out.size & 1);
    }
    return false;
  }

  bool Read(void* dst, size_t n) {
    if (pos_ + n > file_.size()) return false;
    if (n) std::memcpy(dst, file_.data() + pos_, n);
    pos_ += n;
    return true;
  }

  void Seek(uint64_t pos) { pos_ = pos; }

 private:
  std::span<const uint8_t> file_;
  uint64_t pos_ = 0;
};

}  // namespace

bool ParseRiffWave(std::span<const uint8_t> file, std::vector<uint8_t>& format,
                   std::vector<uint8_t>& data) {
  format.clear();
  data.clear();
  auto fail = [&] {
    format.clear();
    data.clear();
    return false;
  };
  RiffReader r(file);
  Chunk riff;
  if (!r.Descend(riff) || riff.id != Fourcc("RIFF")) return fail();
  if (riff.form != Fourcc("WAVE") && riff.form != Fourcc("QAVE")) return fail();

  Chunk fmt;
  if (!r.Find(riff, Fourcc("fmt "), fmt) || fmt.size < 16) return fail();
  uint8_t pcm[16];
  if (!r.Read(pcm, sizeof pcm)) return fail();
  uint16_t extra = 0;
  std::vector<uint8_t> extraBytes;
  if (LoadU16(pcm) != kFormatPcm) {
    uint8_t count[2];
    if (fmt.size < 18 || !r.Read(count, 2)) return fail();
    extra = LoadU16(count);
    if (18u + extra > fmt.size) return fail();
    extraBytes.resize(extra);
    if (extra && !r.Read(extraBytes.data(), extra)) return fail();
  }
  format.assign(pcm, pcm + 16);
  format.resize(kWaveFormatExSize + extra);
  StoreU16(&format[16], extra);
  if (extra) std::memcpy(format.data() + kWaveFormatExSize, extraBytes.data(), extra);

  r.Seek(riff.dataOffset + 4);
  Chunk dataChunk;
  if (!r.Find(riff, Fourcc("data"), dataChunk)) return fail();
  if (dataChunk.dataOffset + dataChunk.size > file.size()) return fail();
  data.resize(dataChunk.size);
  if (!r.Read(data.data(), dataChunk.size)) return fail();
  return true;
}

void BuildWaveHeader(uint8_t out[kWaveHeaderSize], uint16_t channels, uint32_t rate,
                     uint32_t dataSize) {
  uint16_t blockAlign = static_cast<uint16_t>(channels * 2);
  std::memcpy(out, "RIFF", 4);
  StoreU32(out + 4, dataSize + 36);
  std::memcpy(out + 8, "WAVE", 4);
  std::memcpy(out + 12, "fmt ", 4);
  StoreU32(out + 16, 16);
  StoreU16(out + 20, 1);
  StoreU16(out + 22, channels);
  StoreU32(out + 24, rate);
  StoreU32(out + 28, blockAlign * rate);
  StoreU16(out + 32, blockAlign);
  StoreU16(out + 34, 16);
  std::memcpy(out + 36, "data", 4);
  StoreU32(out + 40, dataSize);
}

bool FormatFromBlock(std::span<const uint8_t> block, platform::WaveFormat& out) {
  if (block.size() < 16) return false;
  out.formatTag = LoadU16(&block[0]);
  out.channels = LoadU16(&block[2]);
  out.samplesPerSec = LoadU32(&block[4]);
  out.avgBytesPerSec = LoadU32(&block[8]);
  out.blockAlign = LoadU16(&block[12]);
  out.bitsPerSample = LoadU16(&block[14]);
  // The buffer plays the container's bits; the bits below the valid ones are the file's own.
  if (IsExtensiblePcm(block)) out.formatTag = kFormatPcm;
  return true;
}

}  // namespace moSound
