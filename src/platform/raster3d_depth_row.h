#pragma once
// One row of the 3D rasterizer's depth buffer, kept as a description instead of written out
// where the draws allow it: a row cleared or drawn whole at one depth is that one value, and
// spans at one depth that pass the test wholly are kept as one run over the row. A screen fade
// (two triangles at one depth over every row) then never touches the depth buffer's memory.
#include <cstdint>
#include <cstring>

namespace platform::raster {

struct DepthRow {
  // No depth of the row lies below this (NaN: unknown).
  float min = 1.0f;
  // A uniform row holds `base` everywhere outside the run, and its memory is stale.
  float base = 1.0f;
  bool uniform = false;
  // Depths runFrom..runTo (inclusive; none when runFrom > runTo) are runZ, whatever the
  // memory or the base holds there.
  float runZ = 0;
  int32_t runFrom = 0, runTo = -1;

  bool HasRun() const { return runFrom <= runTo; }
  bool Lazy() const { return uniform || HasRun(); }

  // The depth at x, from the description or the memory.
  float At(const float* memory, int x) const {
    if (x >= runFrom && x <= runTo) return runZ;
    return uniform ? base : memory[x];
  }

  // The whole row becomes z.
  void SetAll(float z) {
    uniform = true;
    base = min = z;
    runFrom = 0;
    runTo = -1;
  }

  // Writes the described depths out, so the memory alone holds the row.
  void Materialize(float* memory, int width);

  // A span from..to at depth z, tested less-or-equal: when the description shows that every
  // pixel of it passes, the span's depths are taken in (mostly without touching memory) and
  // true returned; otherwise nothing changes and the caller tests the pixels one by one.
  bool PassWhole(float* memory, int width, int from, int to, float z) {
    // Most often a row drawn at one depth is drawn at it again.
    if (uniform && !HasRun() && z == base && std::memcmp(&z, &base, sizeof z) == 0) return true;
    return Take(memory, width, from, to, z);
  }

 private:
  bool Take(float* memory, int width, int from, int to, float z);
};

}  // namespace platform::raster
