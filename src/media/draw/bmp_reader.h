#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "media/draw/picture.h"

namespace moDraw {

inline constexpr uint8_t kPictureMarker = 0x51;

// Decodes a Windows or OS/2 BMP file from memory. It accepts:
// - an info header of 12 (OS/2), 40, 52, 56, 108 or 124 bytes, one plane;
// - 1, 4 and 8 bits with a colour table (at most 2^bits entries; an index beyond it is
//   black), uncompressed or, bottom-up only, RLE8 (8 bits) and RLE4 (4 bits);
// - 24 bits; 16 and 32 bits with the default masks or bit-field masks (each one run of bits,
//   none overlapping, 16-bit masks within 16 bits);
// - rows bottom-up or top-down, of a size within the picture limit of picture.h (the PNG
//   reader's limit too);
// - a pixel offset inside the file, and for run-length data an image size inside it too.
// The fields old paint tools fill loosely take no part: the file size field, the densities,
// the image size of plain rows, and the padding of the file's last row, which may be missing.
// Anything else, or pixel data the file lacks, gives nothing. `reserve` is asked before the
// picture is allocated.
std::optional<Picture> ReadBmp(const uint8_t* data, size_t size,
                               const PictureReserve* reserve = nullptr);

// The BMP behind the marker byte; nothing when the first byte is not the marker.
std::optional<Picture> ReadMarkedBmp(const std::vector<uint8_t>& file,
                                     const PictureReserve* reserve = nullptr);

}  // namespace moDraw
