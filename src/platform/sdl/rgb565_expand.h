#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::sdl {

// 565 pixels widened to 32-bit XRGB (top byte 0xFF) exactly as SDL's software blitters widen
// them, so that a 16-bit back buffer expanded by us into a 32-bit texture shows the same
// pixels as a 565 texture that SDL converts itself. SDL has two expansions:
// - Split: its table blit for unscaled copies (and for every texture upload it converts)
//   adds the green's high three bits and its low three bits separately:
//   green = floor(8h * 255 / 63) + 4l; red and blue are floor(v * 255 / 31).
// - Whole: its scaled copies widen each channel whole: floor(v * 255 / 31) for red and blue,
//   floor(g * 255 / 63) for green.
enum class Rgb565Expansion { Split, Whole };

// Widens `count` pixels from `src` into `dst` (which must not overlap it), with the widest
// vector unit the processor has.
void ExpandRgb565Row(const uint16_t* src, uint32_t* dst, size_t count, Rgb565Expansion how);

// The loops behind it, one vector width each, so that tests run both on any processor: the
// 128-bit one (SSE2, which every x86-64 has) always runs; the 256-bit one (AVX2) writes
// nothing and answers false where the processor lacks it.
void ExpandRgb565Row128(const uint16_t* src, uint32_t* dst, size_t count, Rgb565Expansion how);
bool ExpandRgb565Row256(const uint16_t* src, uint32_t* dst, size_t count, Rgb565Expansion how);

// The one pixel, for tests and for the ends of rows.
uint32_t ExpandRgb565(uint16_t p, Rgb565Expansion how);

}  // namespace platform::sdl
