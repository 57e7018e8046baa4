#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "media/draw/picture.h"

namespace moDraw {

inline constexpr uint8_t kPictureMarker = 0x51;

// Decodes a Windows or OS/2 BMP file from memory: 1, 4, 8 bits with a colour table (RLE4 and
// RLE8 too), 16 and 32 bits with or without bit-field masks, 24 bits, bottom-up or top-down,
// info headers of 12, 16, 40, 52, 56, 64, 108 and 124 bytes. Every size, offset, mask and
// colour index is checked against the file; anything damaged gives nothing.
std::optional<Picture> ReadBmp(const uint8_t* data, size_t size);

// The BMP behind the marker byte; nothing when the first byte is not the marker.
std::optional<Picture> ReadMarkedBmp(const std::vector<uint8_t>& file);

}  // namespace moDraw
