#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "object_fixture.h"
#include "objects/angles.h"

// Rows of the hit-test command tables, on the 32-object scene of the object commands: object
// 1 runs the row's lines once. Objects are set up from short descriptions: a sprite with a
// box at a position, a circle, where it was at the start of the frame.
struct HitCase {
  const char* title;
  ObjValues start;
  const char* script;
  ObjValues expect;
  int steps = 256;  // angle steps per turn
};
inline std::ostream& operator<<(std::ostream& os, const HitCase& c) { return os << c.title; }

// Joins descriptions into one list of values.
inline ObjValues All(std::initializer_list<ObjValues> parts) {
  ObjValues v;
  for (const ObjValues& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// An active sprite at (x, y), there since the start of the frame, with the box
// (x1, y1)-(x2, y2) about its position.
inline ObjValues Box(int n, double x, double y, double x1, double y1, double x2, double y2) {
  return {{n, "kind", 1},    {n, "state", 400}, {n, "cXnpos", x},  {n, "cYnpos", y},
          {n, "cXpos", x},   {n, "cYpos", y},   {n, "cHitX1", x1}, {n, "cHitY1", y1},
          {n, "cHitX2", x2}, {n, "cHitY2", y2}};
}
// An active sprite whose centre is at (x, y) (centre offset 0), with radius r.
inline ObjValues Circle(int n, double x, double y, double r) {
  return {{n, "kind", 1},  {n, "state", 400}, {n, "cXnpos", x}, {n, "cYnpos", y},
          {n, "cXpos", x}, {n, "cYpos", y},   {n, "cHitRan", r}};
}
// Where object n was at the start of the frame.
inline ObjValues From(int n, double x, double y) { return {{n, "cXpos", x}, {n, "cYpos", y}}; }

class HitFixture : public ObjectFixture {
 protected:
  // Float results of moves through the sine table are compared to this; everything else
  // lands on whole or half pixels.
  static constexpr double kNear = 1e-4;

  void RunHitCase(const HitCase& c) {
    ASSERT_TRUE(SetAngleSteps(e.angles, c.steps));
    for (const ObjValue& v : c.start) Put(v);
    Script(kEvent, c.script);
    MotionScriptOnly(e, kRunner);
    for (const ObjValue& v : c.expect)
      EXPECT_NEAR(Get(v.object, v.name), v.value, kNear) << "object " << v.object << " " << v.name;
  }
};
