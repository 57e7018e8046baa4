#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Engine;

// One record of "scene.scn": 136 bytes, little-endian.
//   0 i32 scene number (0: global settings)
//   4 i32 code (a setting code in scene 0, a resource code elsewhere)
//   8 char[128] text, NUL-terminated
struct SceneRecord {
  static constexpr size_t kSize = 136;
  static constexpr size_t kSceneOffset = 0;
  static constexpr size_t kCodeOffset = 4;
  static constexpr size_t kTextOffset = 8;
  static constexpr size_t kTextSize = 128;

  int32_t scene = 0;
  int32_t code = 0;
  std::array<char, kTextSize> text{};

  // The text up to its NUL (never past the 128 bytes).
  std::string Text() const;
  void SetText(const std::string& s);

  static SceneRecord Read(const uint8_t* bytes);
  void Write(uint8_t* bytes) const;
};
static_assert(SceneRecord::kTextOffset + SceneRecord::kTextSize == SceneRecord::kSize);

// The settings codes of scene 0.
enum SettingCode : int32_t {
  kSettingTitle = 10000,
  kSettingScreenWidth = 10100,
  kSettingScreenHeight = 10110,
  kSettingAskFullScreen = 10200,
  kSettingColor32 = 10300,
  kSettingAngleSteps = 11000,
};

// Parses the bytes of "scene.scn": i32 n, then n + 1 records. False when the file is
// shorter than its count says or the count is negative.
bool ParseSceneFile(const std::vector<uint8_t>& bytes, std::vector<SceneRecord>& out);
std::vector<uint8_t> SerializeSceneFile(const std::vector<SceneRecord>& records);

// Reads the game's scene file into the scene table. Failure shows the system's message and
// sets the quit flag.
void ReadSceneFile(Engine& e, const char* name);
