#pragma once
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "objects/angles.h"
#include "script_fixture.h"

// Rows of the motion, direction, animation and parent command tables: values put into
// objects before the script runs and the values they must hold after. A name is a script
// variable, or one of the record fields no variable writes (centre offsets, last movement,
// sheet layout, the state word, the animation bookkeeping and the boundaries "B0".."B9" of a
// definition).
struct Value {
  const char* name;
  double value;
  int object = 1;        // the running object of the fixture
  double tolerance = 0;  // 0: equal as 32-bit floats
};
using Values = std::vector<Value>;

struct CommandCase {
  const char* title;
  int steps;  // angle steps per turn: 256 or 4096
  Values start;
  const char* script;
  Values expect;
  int runner = 1;
};

inline std::ostream& operator<<(std::ostream& os, const CommandCase& c) {
  return os << c.title << " (" << c.steps << " steps)";
}

class MotionFixture : public ScriptFixture {
 protected:
  MotionFixture() { BuildAngleTables(e.angles); }

  struct RawField {
    const char* name;
    uint32_t offset;
    bool isFloat;
  };
  static const RawField* Raw(const char* name) {
    static const RawField fields[] = {
        {"State", field::cNowSt.offset, false},
        {"CentOffX", field::CentOffX.offset, false},
        {"CentOffY", field::CentOffY.offset, false},
        {"cXlsadd", field::cXlsadd.offset, true},
        {"cYlsadd", field::cYlsadd.offset, true},
        {"SheetAnim", field::SheetAnim.offset, false},
        {"SheetColumns", field::SheetColumns.offset, false},
        {"CellWidth", field::CellWidth.offset, false},
        {"CellHeight", field::CellHeight.offset, false},
        {"LastAnim", field::LastAnim.offset, false},
        {"ParentFrame", field::ParentFrame.offset, false},
    };
    for (const RawField& f : fields)
      if (std::strcmp(f.name, name) == 0) return &f;
    return nullptr;
  }
  static bool IsBound(const char* name, int* k) {
    if (name[0] != 'B' || name[1] < '0' || name[1] > '9' || name[2] != 0) return false;
    *k = name[1] - '0';
    return true;
  }

  void Put(const Value& v) {
    int k;
    if (IsBound(v.name, &k)) {
      SetWord(v.object, field::kAnimBound0 + 4 * k, int32_t(v.value));
    } else if (const RawField* f = Raw(v.name)) {
      if (f->isFloat)
        Obj(v.object).Set(RecordField<float>{f->offset}, float(v.value));
      else
        SetWord(v.object, f->offset, int32_t(v.value));
    } else {
      Set(v.name, v.value, v.object);
    }
  }
  double Read(const char* name, int object) {
    int k;
    if (IsBound(name, &k)) return Word(object, field::kAnimBound0 + 4 * k);
    if (const RawField* f = Raw(name))
      return f->isFloat ? double(Obj(object).Get(RecordField<float>{f->offset}))
                        : double(Word(object, f->offset));
    return Var(name, object);
  }

  // Runs the script once for the row's runner, from the row's starting values.
  void RunCase(const CommandCase& c) {
    ASSERT_TRUE(SetAngleSteps(e.angles, c.steps));
    ObjectRecord* runner = e.objects.At(c.runner);
    ASSERT_TRUE(runner && c.runner != kEvent) << "runner " << c.runner;
    runner->SetKind(kKindSprite);
    runner->SetState(kStateActive);
    runner->Set(field::EventObject, kEvent);
    runner->Set(field::cScrCnt, 1);
    for (const Value& v : c.start) Put(v);
    Script(kEvent, c.script);
    MotionScriptOnly(e, c.runner);
    for (const Value& v : c.expect) {
      double got = Read(v.name, v.object);
      std::string where = std::string(v.name) + " of object " + std::to_string(v.object);
      if (std::isnan(v.value))
        EXPECT_TRUE(std::isnan(got)) << where << " is " << got;
      else if (v.tolerance > 0)
        EXPECT_NEAR(got, v.value, v.tolerance) << where;
      else
        EXPECT_EQ(float(got), float(v.value)) << where;
    }
  }
};
