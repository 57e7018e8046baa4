/*
 * Assembles a PNG or a 1-bit BMP as one byte vector. The PNG path writes its numbers high byte
 * first, compresses the rows with zlib into a separate buffer and wraps each part in a chunk once
 * its length is known. The BMP path sizes the whole zeroed vector first, then stores only fields
 * that are not zero.
 */
#include "harness/picture_files.h"

#include <zlib.h>

#include <string>

#include "common/bytes.h"

namespace {

void PutU32Be(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// The length counts the data alone, while the checksum covers the four type bytes and the data.
// `type` must have at least four characters.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutU32Be(out, uint32_t(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutU32Be(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

int Channels(int colorType) {
  switch (colorType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

}  // namespace

std::vector<uint8_t> BlankPng(uint32_t width, uint32_t height, int colorType, int depth) {
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutU32Be(header, width);
  PutU32Be(header, height);
  header.insert(header.end(), {uint8_t(depth), uint8_t(colorType), 0, 0, 0});
  PutChunk(out, "IHDR", header);
  if (colorType == 3) PutChunk(out, "PLTE", {0, 0, 0});

  // Every row: filter byte 0 and zero samples, deflated a row at a time.
  size_t rowBytes = 1 + (size_t(width) * size_t(Channels(colorType)) * size_t(depth) + 7) / 8;
  // At width 10, one channel and depth 1, the 10 bits round up to 2 bytes, so a row is 3 bytes
  // with its filter byte.
  std::vector<uint8_t> row(rowBytes, 0), packed;
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  uint8_t buffer[1 << 16];
  // The extra pass at y == height feeds no input and ends the stream. A filled buffer may mean
  // that more output is waiting, so deflate runs again.
  for (uint32_t y = 0; y <= height; ++y) {
    bool last = y == height;
    z.next_in = last ? nullptr : row.data();
    z.avail_in = last ? 0 : uInt(row.size());
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      packed.insert(packed.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

// Both sizes must be positive, as they turn unsigned in the size sums.
std::vector<uint8_t> BlankBmp(int32_t width, int32_t height) {
  // Rows are padded to 4 bytes: a width of 33 gives 64 / 32 * 4 = 8.
  uint32_t stride = (uint32_t(width) + 31) / 32 * 4;
  uint32_t offBits = 14 + 40 + 8;
  std::vector<uint8_t> out(offBits + size_t(stride) * size_t(height), 0);
  out[0] = 'B';
  out[1] = 'M';
  StoreU32(&out[2], uint32_t(out.size()));
  StoreU32(&out[10], offBits);
  StoreU32(&out[14], 40);
  StoreI32(&out[18], width);
  StoreI32(&out[22], height);
  StoreU16(&out[26], 1);
  StoreU16(&out[28], 1);
  StoreU32(&out[46], 2);               // colours used
  out[58] = out[59] = out[60] = 0xFF;  // entry 1 white
  return out;
}
