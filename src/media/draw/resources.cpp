#include "media/draw/resources.h"

#include <strings.h>

namespace moDraw {

std::optional<Picture> FindBitmapResource(const std::string&) { return std::nullopt; }

}  // namespace moDraw
