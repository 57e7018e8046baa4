/*
 * Finds where lines meet and how far points lie from them, and from both derives a quad's corner
 * weights: each corner's distance from a line laid across the quad.
 */
#include "objects/plane_geometry.h"

#include <cmath>

bool LineIntersection(PlanePoint& result, PlanePoint p1, PlanePoint p2, PlanePoint p3,
                      PlanePoint p4) {
  double den =
      (double(p4.y) - p3.y) * (double(p2.x) - p1.x) - (double(p4.x) - p3.x) * (double(p2.y) - p1.y);
  if (den == 0) return false;
  // t is the fraction of the way from p1 to p2; outside 0 to 1, the lines meet beyond those
  // points.
  float t = float(((double(p4.y) - p3.y) * (double(p3.x) - p1.x) -
                   (double(p4.x) - p3.x) * (double(p3.y) - p1.y)) /
                  den);
  result.x = float(p1.x + double(t) * (double(p2.x) - p1.x));
  result.y = float(p1.y + double(t) * (double(p2.y) - p1.y));
  return true;
}

double SignedLineDistance(PlanePoint a, PlanePoint b, PlanePoint p) {
  double length = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
  if (length == 0) return 0;
  return ((double(a.x) - b.x) * (double(p.y) - a.y) + (double(b.y) - a.y) * (double(p.x) - a.x)) /
         length;
}

double LineDistance(PlanePoint a, PlanePoint b, PlanePoint p) {
  return std::fabs(SignedLineDistance(a, b, p));
}

std::array<float, 4> QuadRhwWeights(PlanePoint tl, PlanePoint tr, PlanePoint bl, PlanePoint br) {
  PlanePoint p, q;
  bool hasP = LineIntersection(p, tl, tr, br, bl);
  // The diagonals cross at the image of the rectangle's centre, so p and q span the image of its
  // middle line. All corners are equally far from that line in the rectangle, so their image
  // distances are proportional to rhw.
  bool hasQ = LineIntersection(q, tl, br, tr, bl);
  PlanePoint a, b;
  if (hasP && hasQ) {
    a = p, b = q;
  } else if (hasP) {
    a = p, b = {p.x + (br.x - tl.x), p.y + (br.y - tl.y)};
  } else if (hasQ) {
    // Parallel top and bottom: corners (2,0), (4,0), (0,4), (6,4) give q (3,1), b (5,1) and
    // weights 1, 1, 3, 3.
    a = q, b = {q.x + (tr.x - tl.x), q.y + (tr.y - tl.y)};
  } else {
    return {1, 1, 1, 1};
  }
  std::array<float, 4> w = {float(LineDistance(a, b, tl)), float(LineDistance(a, b, tr)),
                            float(LineDistance(a, b, bl)), float(LineDistance(a, b, br))};
  // Corners that meet in one point, or coordinates beyond measure, give no weights; the
  // quad is then drawn without them rather than not at all.
  bool usable = false;
  for (float v : w) {
    if (!std::isfinite(v)) return {1, 1, 1, 1};
    usable = usable || v > 0;
  }
  return usable ? w : std::array<float, 4>{1, 1, 1, 1};
}
