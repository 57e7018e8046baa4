/*
 * Turns save files into structures and back in two stages. ParseSaveHead checks the sizes and
 * keeps the block area as raw bytes; ParseSaveBlocks decodes those bytes separately, since it
 * needs the scene's map count from its caller. SerializeSaveHead reverses the first stage and
 * copies the blocks unchanged, so a head can be edited without decoding particles or maps.
 */
#include "save/save_file.h"

#include <cstring>

#include "common/bytes.h"

using namespace save_layout;

bool ParseSaveHead(const std::vector<uint8_t>& file, SaveHead& out) {
  out = {};
  if (file.size() < kGlobalsEnd) return false;
  const uint8_t* p = file.data();
  out.Scene = LoadI32(p + kSceneOffset);
  for (size_t k = 0; k < kGlobalCount; ++k) out.Globals[k] = LoadI32(p + kGlobalsOffset + 4 * k);
  if (!out.HasScene()) return true;

  if (file.size() < kRecordsOffset) return false;
  out.Counts = ObjectCounts::Read(p + kCountsOffset);
  int32_t n = out.Counts.Total;
  // Checked before the resize, so a damaged count cannot cause a huge allocation. With one record
  // the blocks start at 448 + 1032 = 1480, so a file of 1479 bytes is refused and one of 1480 has
  // an empty block area.
  if (n < 0 || BlocksOffset(uint64_t(n)) > file.size()) {
    out = {};
    return false;
  }
  out.Records.resize(size_t(n));
  for (size_t k = 0; k < size_t(n); ++k)
    std::memcpy(out.Records[k].bytes.data(), p + kRecordsOffset + ObjectRecord::kSize * k,
                ObjectRecord::kSize);
  out.Screen = ScreenSettings::Read(p + ScreenOffset(uint64_t(n)));
  out.Blocks.assign(file.begin() + std::ptrdiff_t(BlocksOffset(uint64_t(n))), file.end());
  return true;
}

std::vector<uint8_t> SerializeSaveHead(const SaveHead& head, bool sceneParts) {
  size_t n = sceneParts ? head.Records.size() : 0;
  size_t size = sceneParts ? size_t(BlocksOffset(n)) + head.Blocks.size() : kGlobalsEnd;
  std::vector<uint8_t> out(size, 0);
  uint8_t* p = out.data();
  StoreI32(p + kSceneOffset, head.Scene);
  for (size_t k = 0; k < kGlobalCount; ++k) StoreI32(p + kGlobalsOffset + 4 * k, head.Globals[k]);
  if (!sceneParts) return out;
  ObjectCounts counts = head.Counts;
  // The stored total follows the records actually written, whatever head.Counts says; the other
  // counts are kept.
  counts.Total = int32_t(n);
  counts.Write(p + kCountsOffset);
  for (size_t k = 0; k < n; ++k)
    std::memcpy(p + kRecordsOffset + ObjectRecord::kSize * k, head.Records[k].bytes.data(),
                ObjectRecord::kSize);
  head.Screen.Write(p + ScreenOffset(n));
  if (!head.Blocks.empty())
    std::memcpy(p + BlocksOffset(n), head.Blocks.data(), head.Blocks.size());
  return out;
}

namespace {

// Reads from a byte span, never past its end.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  size_t Left() const { return bytes_.size() - at_; }
  bool Byte(uint8_t& b) {
    if (Left() < 1) return false;
    b = bytes_[at_++];
    return true;
  }
  bool I32(int32_t& v) {
    if (Left() < 4) return false;
    v = LoadI32(bytes_.data() + at_);
    at_ += 4;
    return true;
  }
  // The next `n` bytes, or null when fewer are left.
  const uint8_t* Take(uint64_t n) {
    // Comparing with what is left, rather than adding n to the position, cannot overflow for a
    // huge n.
    if (n > Left()) return nullptr;
    const uint8_t* p = bytes_.data() + at_;
    at_ += size_t(n);
    return p;
  }

 private:
  // Held by reference: the vector must outlive the reader and stay unchanged while pointers from
  // Take are in use.
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

bool ReadParticleBlock(Reader& in, SaveBlock& out) {
  out.type = SaveBlock::Type::Particles;
  int32_t count = 0;
  if (!in.I32(out.Object) || !in.I32(count) || count < 0) return false;
  // The 64-bit product cannot wrap, and Take proves the bytes exist before the vector grows to
  // count.
  const uint8_t* p = in.Take(uint64_t(count) * Particle::kSize);
  if (!p) return false;
  out.Particles.resize(size_t(count));
  for (size_t k = 0; k < size_t(count); ++k)
    out.Particles[k] = Particle::Read(p + k * Particle::kSize);
  return true;
}

// A stored map without cells counts as cut short: its empty cell block is no complete read.
bool ReadMapBlock(Reader& in, size_t sceneMaps, SaveBlock& out) {
  out.type = SaveBlock::Type::Maps;
  for (size_t i = 0; i < sceneMaps; ++i) {
    const uint8_t* header = in.Take(MapRecord::kHeaderSize);
    if (!header) return false;
    MapRecord m = ReadMapHeader(header);
    if (m.Width <= 0 || m.Height <= 0) return false;
    // Both sides are positive here and widened before multiplying, so the cell count is not cut to
    // 32 bits.
    uint64_t cells = uint64_t(m.Width) * uint64_t(m.Height);
    const uint8_t* p = in.Take(cells);
    if (!p) return false;
    m.Cells.assign(p, p + cells);
    out.Maps.push_back(std::move(m));
  }
  return true;
}

}  // namespace

bool ParseSaveBlocks(const std::vector<uint8_t>& blocks, size_t sceneMaps,
                     std::vector<SaveBlock>& out) {
  out.clear();
  Reader in(blocks);
  uint8_t first = 0, second = 0;
  while (in.Byte(first)) {
    // An S as the very last byte has no partner; the loop then ends and the parse still succeeds.
    if (first != kTagStart || !in.Byte(second)) continue;
    if (second != kTagParticles && second != kTagMaps) continue;
    SaveBlock block;
    bool read =
        second == kTagParticles ? ReadParticleBlock(in, block) : ReadMapBlock(in, sceneMaps, block);
    if (!read) {
      // All or nothing: blocks read before the damaged one are dropped too.
      out.clear();
      return false;
    }
    out.push_back(std::move(block));
  }
  return true;
}
