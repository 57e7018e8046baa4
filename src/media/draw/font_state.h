#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/font.h"

namespace moDraw {

inline constexpr int kInstalledFontSlots = 200;

// One entry of the installed-font list; kind 1 Japanese character set, 3 symbol, 2 any other,
// -1 an empty entry.
struct InstalledFont {
  std::string name;  // CP932 bytes, at most 35
  int32_t kind = -1;
  uint8_t charset = 0;
};

// The font description every creation fills (the face name persists between creations).
struct FontDescription {
  std::string face;  // CP932 bytes
  int32_t height = 0;
  int32_t escapement = 0;
  int32_t weight = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t charset = 128;
};

struct FontState {
  bool Ready = false;  // the description exists (from the font start to its release)
  FontDescription Description;
  std::array<InstalledFont, kInstalledFontSlots> Installed;
  int32_t InstalledCount = 0;

  // The font created last and the text state of the surface it is selected into.
  std::shared_ptr<platform::Font> Current;
  std::optional<platform::TextCanvas> Canvas;
  uint32_t TextColor = 0;
  uint32_t BackColor = 0;
};

}  // namespace moDraw
