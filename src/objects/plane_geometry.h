#pragma once
#include <array>

// Points of the screen plane (y grows downward) and the line measures the free 3D quads and
// a script command use.
struct PlanePoint {
  float x = 0;
  float y = 0;
};

// Where the line through p1 and p2 meets the line through p3 and p4; false when parallel.
bool LineIntersection(PlanePoint& result, PlanePoint p1, PlanePoint p2, PlanePoint p3,
                      PlanePoint p4);
// The distance of p from the line through a and b, signed: positive to the left of the
// direction from a to b as seen on the screen. 0 when a and b coincide.
double SignedLineDistance(PlanePoint a, PlanePoint b, PlanePoint p);
double LineDistance(PlanePoint a, PlanePoint b, PlanePoint p);
// One rhw weight per corner (top-left, top-right, bottom-left, bottom-right) that maps a
// texture perspective-correctly onto the image of a rectangle; all 1 when the corners give
// no usable weights.
std::array<float, 4> QuadRhwWeights(PlanePoint tl, PlanePoint tr, PlanePoint bl, PlanePoint br);
