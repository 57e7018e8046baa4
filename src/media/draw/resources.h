#pragma once
#include <optional>
#include <string>

#include "media/draw/picture.h"

namespace moDraw {

// The program's own bitmap resources, by name (letter case ignored): "SYSFONT", the 8 x 8
// glyph sheet. Nothing for any other name.
std::optional<Picture> FindBitmapResource(const std::string& name);

}  // namespace moDraw
