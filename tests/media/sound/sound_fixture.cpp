/*
 * Builds WAV files in memory and starts an engine on the null platform for sound tests. WavFile
 * joins the output of FmtBody and Samples16 through RiffFile, which lays out the chunks and their
 * sizes. WriteFile and LinkAll put files into the fixture's temporary folder, and Contents reads a
 * sound buffer back for comparison.
 */
#include "sound_fixture.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "common/bytes.h"
#include "media/sound/mo_sound.h"

std::vector<uint8_t> RiffFile(const std::string& form, const std::vector<RiffChunk>& chunks) {
  std::vector<uint8_t> out(12);
  std::memcpy(out.data(), "RIFF", 4);
  std::memcpy(out.data() + 8, form.data(), 4);
  for (const RiffChunk& c : chunks) {
    size_t at = out.size();
    out.resize(at + 8);
    std::memcpy(out.data() + at, c.id.data(), 4);
    // The size leaves out the pad byte: a 3-byte body stores 3 but takes 4 bytes, so the next
    // chunk starts at an even offset.
    StoreU32(out.data() + at + 4, static_cast<uint32_t>(c.body.size()));
    out.insert(out.end(), c.body.begin(), c.body.end());
    if (c.body.size() & 1) out.push_back(0);
  }
  // Known only after the last chunk. One 3-byte body makes 12 + 8 + 4 = 24 bytes, stored as 16.
  StoreU32(out.data() + 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

std::vector<uint8_t> FmtBody(uint16_t channels, uint32_t rate, uint16_t bits, bool with18) {
  std::vector<uint8_t> b(with18 ? 18 : 16, 0);
  // Bytes per frame: 2 channels at 16 bits give 4, hence 176400 bytes a second at 44100 Hz.
  uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  StoreU16(&b[0], 1);
  StoreU16(&b[2], channels);
  StoreU32(&b[4], rate);
  StoreU32(&b[8], align * rate);
  StoreU16(&b[12], align);
  StoreU16(&b[14], bits);
  return b;
}

std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> b(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) StoreI16(&b[2 * i], samples[i]);
  return b;
}

std::vector<uint8_t> WavFile(uint16_t channels, uint32_t rate,
                             const std::vector<int16_t>& samples) {
  return RiffFile("WAVE", {{"fmt ", FmtBody(channels, rate, 16)}, {"data", Samples16(samples)}});
}

std::vector<uint8_t> Contents(platform::SoundBuffer& b) {
  platform::LockSpans spans;
  if (!b.Lock(0, 0, spans)) return {};
  std::vector<uint8_t> out(spans.first, spans.first + spans.firstBytes);
  b.Unlock(spans);
  return out;
}

SoundTest::SoundTest(const std::filesystem::path& folder, uint32_t outputRate) {
  platform_ = std::make_unique<platform::NullPlatform>(folder.empty() ? dir_.path() : folder);
  platform_->audio = std::make_unique<platform::NullAudio>(outputRate);
  engine_ = std::make_unique<Engine>(*platform_);
  engine_->shell.AppActive = 1;
  // ASSERT macros return from the function, which a constructor does not allow.
  if (moSound::Init(*engine_) != 1) ADD_FAILURE() << "the sound layer did not start";
}

void SoundTest::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream f(dir_.path() / name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<std::pair<std::string, std::filesystem::path>> SoundTest::LinkAll(
    const std::filesystem::path& folder, const std::string& extension) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error code, a folder that cannot be opened yields an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().extension() == extension) files.push_back(entry.path());
  // Directory order is unspecified, so sorting keeps the numbering stable between runs.
  std::sort(files.begin(), files.end());
  std::vector<std::pair<std::string, std::filesystem::path>> out;
  for (size_t i = 0; i < files.size(); ++i) {
    // Dropping the leading 1 pads to two digits: i = 7 gives "107", then "07".
    std::string name = "f" + std::to_string(100 + i).substr(1) + extension;
    std::filesystem::copy_file(files[i], dir_.path() / name);
    out.emplace_back(name, files[i]);
  }
  return out;
}
