#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "objects/object_record.h"

// Save and replay files for tests, written field by field from what a test says they hold,
// independently of the player's own writer.
class SaveBytes {
 public:
  SaveBytes& I32(int32_t v) {
    uint8_t b[4];
    StoreI32(b, v);
    bytes.insert(bytes.end(), b, b + 4);
    return *this;
  }
  SaveBytes& F32(float v) {
    uint8_t b[4];
    StoreF32(b, v);
    bytes.insert(bytes.end(), b, b + 4);
    return *this;
  }
  SaveBytes& Text(std::string_view s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  SaveBytes& Byte(uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  SaveBytes& Zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // The scene number and g0-g99 = first, first + 1, ...
  SaveBytes& Head(int32_t scene, int32_t first) {
    I32(scene);
    for (int k = 0; k < 100; ++k) I32(first + k);
    return *this;
  }
  SaveBytes& Counts(int32_t total, int32_t direct, int32_t cameraFirst = 0,
                    int32_t cameraCount = 0) {
    return I32(total).I32(direct).I32(0).I32(0).I32(cameraFirst).I32(cameraCount);
  }
  SaveBytes& Record(const ObjectRecord& r) {
    bytes.insert(bytes.end(), r.bytes.begin(), r.bytes.end());
    return *this;
  }
  SaveBytes& Screen(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t mode = 0,
                    uint8_t red = 0, uint8_t green = 0, uint8_t blue = 0) {
    I32(left).I32(top).I32(right).I32(bottom);
    return Byte(mode).Byte(red).Byte(green).Byte(blue);
  }
  // A particle block's head; the particles follow.
  SaveBytes& ParticleBlock(int32_t object, int32_t count) {
    return Text("SP").I32(object).I32(count);
  }
  // life, x, y, steer x, steer y, vx, vy, angle, speed, trail word.
  SaveBytes& Particle(int32_t life, float x, float y) {
    return I32(life).F32(x).F32(y).I32(3).I32(4).F32(0.5f).F32(-0.5f).F32(64).F32(2).I32(
        0x12345678);
  }
  // A map's header (width, height, cell size, sheet, columns, outside tile, area); its cells
  // follow.
  SaveBytes& MapHeader(int32_t width, int32_t height, int32_t sheet) {
    return I32(width).I32(height).I32(16).I32(sheet).I32(4).I32(0).I32(width).I32(height);
  }

  std::vector<uint8_t> bytes;
};

// An object record of this kind and state, with one marker word.
inline ObjectRecord MarkedRecord(int32_t kind, int32_t state, int32_t marker) {
  ObjectRecord r;
  r.SetKind(kind);
  r.SetState(state);
  r.Set(field::cXpos, float(marker));
  return r;
}
