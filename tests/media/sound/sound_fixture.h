#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "harness/temp_dir.h"
#include "platform/null/null_platform.h"

// RIFF files built from a readable description: chunks in order, each padded to even size.
struct RiffChunk {
  std::string id;  // four characters
  std::vector<uint8_t> body;
};
std::vector<uint8_t> RiffFile(const std::string& form, const std::vector<RiffChunk>& chunks);
// A PCM "fmt " body: 16 bytes, or 18 with a zero extra-byte count.
std::vector<uint8_t> FmtBody(uint16_t channels, uint32_t rate, uint16_t bits, bool with18 = false);
std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples);
// A plain 16-bit WAV file.
std::vector<uint8_t> WavFile(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples);

// The bytes a buffer holds now.
std::vector<uint8_t> Contents(platform::SoundBuffer& b);

// A fresh engine on the null platform whose game folder is `folder` (a temporary one when
// empty), the application active and the sound layer started.
class SoundTest : public ::testing::Test {
 protected:
  explicit SoundTest(const std::filesystem::path& folder = {}, uint32_t outputRate = 44100);

  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
  // Copies every file of `folder` with this extension into the game folder under a short
  // name ("f00.oga", ...), whatever their name length (a link leading out of the game folder
  // would not be followed).
  std::vector<std::pair<std::string, std::filesystem::path>> LinkAll(
      const std::filesystem::path& folder, const std::string& extension);
  platform::NullAudio& out() { return platform_->nullAudio(); }
  moSound::Slot& slot(int i) { return e().sound.Slots[i]; }
  Engine& e() { return *engine_; }
  const std::vector<platform::NullDialog::Box>& boxes() { return platform_->nullDialog().boxes; }
  std::string LastMessage() { return boxes().empty() ? "" : boxes().back().text; }

  TempDir dir_;
  std::unique_ptr<platform::NullPlatform> platform_;
  std::unique_ptr<Engine> engine_;
};
