#pragma once
#include <cstdint>

struct AngleState;

// A particle's heading from its velocity: always the step AngleOfOrDefault gives (the angle of
// (dx, dy), `fallback` for a zero offset), found without atan2 for all but the offsets whose
// angle lies within a hair of a rounding boundary. The motion styles that steer by velocity
// work it out for every particle every frame.
int32_t HeadingOf(const AngleState& a, double dx, double dy, int32_t fallback);
