#pragma once
#include <cstdint>
#include <vector>

// Picture files of any size made in the test: their pixels all 0, so even the largest is a
// few kilobytes (PNG) or one bit a pixel (BMP).

// A PNG of the given colour type (0 grey, 2 colour, 3 palette, 6 colour with alpha) and bit
// depth; a palette PNG gets a one-colour palette.
std::vector<uint8_t> BlankPng(uint32_t width, uint32_t height, int colorType = 0, int depth = 1);

// A 1-bit BMP with a black and white colour table.
std::vector<uint8_t> BlankBmp(int32_t width, int32_t height);
