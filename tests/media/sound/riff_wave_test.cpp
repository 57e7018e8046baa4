// The RIFF reader against damaged files: every byte of a small file overwritten, and every
// length cut, must end in a clean refusal or a result that lies inside the file.
#include "media/sound/riff_wave.h"

#include <gtest/gtest.h>

#include "common/random.h"
#include "sound_fixture.h"

namespace {

// Puts a LIST chunk before the format and a one-byte chunk before the data, so that cuts and
// overwritten bytes also fall into chunks to be skipped and around the pad byte of an odd size.
std::vector<uint8_t> SmallFile() {
  return RiffFile("WAVE", {{"LIST", {'I', 'N', 'F', 'O'}},
                           {"fmt ", FmtBody(2, 8000, 16)},
                           {"odd ", {7}},
                           {"data", Samples16({1, -2, 3, -4, 5, -6})}});
}

// The rule for both outcomes: success gives a format block of at least the full size and no more
// data than the file has, refusal leaves both outputs empty.
void Check(const std::vector<uint8_t>& file, const std::string& what) {
  std::vector<uint8_t> format, data;
  if (moSound::ParseRiffWave(file, format, data)) {
    EXPECT_GE(format.size(), moSound::kWaveFormatExSize) << what;
    EXPECT_LE(data.size(), file.size()) << what;
  } else {
    EXPECT_TRUE(format.empty() && data.empty()) << what;
  }
}

TEST(RiffWave, EveryCutLengthIsHandled) {
  const auto file = SmallFile();
  // Includes 0, the empty file, and the full length, which is not cut at all.
  for (size_t n = 0; n <= file.size(); ++n)
    Check(std::vector<uint8_t>(file.begin(), file.begin() + n), "cut at " + std::to_string(n));
}

TEST(RiffWave, OverwrittenBytesAreHandled) {
  const auto file = SmallFile();
  // The ends of the byte range and both sides of the sign bit. In the top byte of a chunk size
  // 0xFF claims far more than the file holds, 0x00 leaves it small.
  const uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
  for (size_t at = 0; at < file.size(); ++at) {
    for (uint8_t v : values) {
      auto damaged = file;
      damaged[at] = v;
      Check(damaged, "byte " + std::to_string(at) + " = " + std::to_string(v));
    }
  }
  Random random;
  for (int round = 0; round < 2000; ++round) {
    auto damaged = file;
    // Up to four bytes change together, which reaches combinations the single-byte loop cannot,
    // such as two damaged sizes.
    for (int k = 0; k < 4; ++k) damaged[random.Next() % damaged.size()] = uint8_t(random.Next());
    Check(damaged, "round " + std::to_string(round));
  }
}

TEST(RiffWave, CanonicalHeaderOfDecodedData) {
  uint8_t h[moSound::kWaveHeaderSize];
  moSound::BuildWaveHeader(h, 2, 44100, 1000);
  std::vector<uint8_t> file(h, h + sizeof h);
  // The header announces 1000 bytes of data, and data that is cut short is refused, so the body
  // must be there.
  file.resize(file.size() + 1000, 0);
  std::vector<uint8_t> format, data;
  ASSERT_TRUE(moSound::ParseRiffWave(file, format, data));
  EXPECT_EQ(data.size(), 1000u);
  platform::WaveFormat f;
  ASSERT_TRUE(moSound::FormatFromBlock(format, f));
  EXPECT_EQ(f.formatTag, 1);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.samplesPerSec, 44100u);
  // 44100 frames a second of 4 bytes each, 2 channels of 2 bytes.
  EXPECT_EQ(f.avgBytesPerSec, 176400u);
  EXPECT_EQ(f.blockAlign, 4);
  EXPECT_EQ(f.bitsPerSample, 16);
}

}  // namespace
