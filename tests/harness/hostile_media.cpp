#include "harness/hostile_media.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

namespace platform {
namespace {

std::vector<uint8_t> Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// Where the first `tag` starts in `bytes`, with `after` bytes behind it; npos when none.
size_t Find(const std::vector<uint8_t>& bytes, std::string_view tag, size_t after) {
  auto it = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
  size_t at = size_t(it - bytes.begin());
  if (it == bytes.end() || at + tag.size() + after > bytes.size()) return std::string_view::npos;
  return at;
}

void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

TestFilm ClaimFilmWithSound() {
  return {.width = 64,
          .height = 48,
          .fps = 10,
          .colours = std::vector<uint32_t>(40, 0x336699),
          .soundRate = 22050,
          .codec = FilmCodec::Rpza};
}

TestFilm ClaimFilmTiny() {
  return {.width = 16,
          .height = 16,
          .fps = 10,
          .colours = {0x112233, 0x445566, 0x778899},
          .soundRate = 0,
          .codec = FilmCodec::Rpza};
}

bool ClaimQuickTimeSamples(const std::filesystem::path& path, uint32_t samples) {
  std::vector<uint8_t> b = Bytes(path);
  // Each table: the box's tag, version and flags, then its fields.
  size_t stsz = Find(b, "stsz", 16), stsc = Find(b, "stsc", 20), stts = Find(b, "stts", 16);
  if (stsz == std::string_view::npos || stsc == std::string_view::npos ||
      stts == std::string_view::npos)
    return false;
  PutBe32(b, stsz + 8, 1);  // every sample one byte
  PutBe32(b, stsz + 12, samples);
  PutBe32(b, stsc + 8, 1);  // one run of chunks, from the first, `samples` a chunk
  PutBe32(b, stsc + 12, 1);
  PutBe32(b, stsc + 16, samples);
  PutBe32(b, stts + 8, 1);  // one run of `samples` samples of one unit
  PutBe32(b, stts + 12, samples);
  PutBe32(b, stts + 16, 1);
  return Write(path, b);
}

bool ClaimAviIndexBytes(const std::filesystem::path& path, uint32_t bytes) {
  std::vector<uint8_t> b = Bytes(path);
  size_t idx1 = Find(b, "idx1", 4);
  if (idx1 == std::string_view::npos) return false;
  PutLe32(b, idx1 + 4, bytes);
  return Write(path, b);
}

bool ClaimAviOpenDmlEntries(const std::filesystem::path& path, uint32_t entries) {
  std::vector<uint8_t> b = Bytes(path);
  // FFmpeg keeps room for a super index in each stream's header as a JUNK chunk; the first
  // becomes one: longs per entry (16 bits), sub-type and type 0 (an index of indexes), the
  // entries in use, the chunk id, 12 reserved bytes, then entries of offset (64 bits), size
  // and duration. Its two entries name the super index itself.
  size_t junk = Find(b, "JUNK", 4 + 24 + 32);
  if (junk == std::string_view::npos) return false;
  std::copy_n("indx", 4, b.begin() + long(junk));
  size_t at = junk + 8;
  b[at] = 4;
  b[at + 1] = b[at + 2] = b[at + 3] = 0;
  PutLe32(b, at + 4, entries);
  std::copy_n("00dc", 4, b.begin() + long(at + 8));
  std::fill_n(b.begin() + long(at + 12), 12, 0);
  for (size_t e = 0; e < 2; ++e) {
    size_t entry = at + 24 + 16 * e;
    PutLe32(b, entry, uint32_t(junk));
    PutLe32(b, entry + 4, 0);
    PutLe32(b, entry + 8, 16);
    PutLe32(b, entry + 12, 10);
  }
  return Write(path, b);
}

}  // namespace platform
