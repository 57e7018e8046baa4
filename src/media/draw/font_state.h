#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/text/font.h"
#include "platform/display/surface.h"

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

  // The font created last and the surface it is selected into, with that surface's text
  // state (a fresh one for every creation: black on white, background drawn).
  std::shared_ptr<platform::Font> Current;
  platform::Surface* Target = nullptr;
  uint32_t TargetTextColor = 0x000000;
  uint32_t TargetBackColor = 0xFFFFFF;
  bool TargetTransparent = false;
  // The colours given last, read back by the text-window commands.
  uint32_t TextColor = 0;
  uint32_t BackColor = 0;
};

}  // namespace moDraw
