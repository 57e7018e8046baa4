#pragma once
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "common/numeric.h"
#include "objects/angles.h"
#include "script/object_commands.h"
#include "script_fixture.h"

// A scene of 32 objects for the object-control commands: object 1 is an active sprite that
// runs the script of event object 2, every other object starts empty (state 0, kind 0).
// Rows name values as (object, name, value); a name is a script variable, or one of the
// record fields scripts cannot reach by name:
//   state, kind, motion, centX, centY, cellW, cellH, initZ, emReady.
struct ObjValue {
  int object;
  const char* name;
  double value;
};
using ObjValues = std::vector<ObjValue>;

// A row: its title, the values it starts with, the script the running object runs once, and
// the values it must end with.
struct ObjCase {
  const char* title;
  ObjValues start;
  const char* script;
  ObjValues expect;
};
inline std::ostream& operator<<(std::ostream& os, const ObjCase& c) { return os << c.title; }

// A gtest-friendly name made from a row title.
inline std::string RowName(const char* title) {
  std::string n;
  for (const char* p = title; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
}

class ObjectFixture : public ScriptFixture {
 protected:
  static constexpr int kTable = 32;

  ObjectFixture() {
    e.objects.ObjectTable.assign(kTable + 1, {});
    MakeSprite(kRunner, kEvent);
    Script(kEvent, "");
    // The sine tables only; no command here reads a direction map.
    BuildAngleTables(e.angles, {}, 128, 128);
  }

  static const RecordField<int32_t>* RecordOnly(const char* name) {
    static const struct {
      const char* name;
      RecordField<int32_t> f;
    } kFields[] = {
        {"state", field::cNowSt},     {"kind", field::Kind},      {"motion", field::MotionType},
        {"centX", field::CentOffX},   {"centY", field::CentOffY}, {"cellW", field::CellWidth},
        {"cellH", field::CellHeight}, {"initZ", field::InitZ},    {"emReady", field::emReady}};
    for (const auto& k : kFields)
      if (std::strcmp(k.name, name) == 0) return &k.f;
    return nullptr;
  }

  void Put(const ObjValue& v) {
    if (const RecordField<int32_t>* f = RecordOnly(v.name))
      Obj(v.object).Set(*f, TruncToInt(v.value));
    else
      Set(v.name, v.value, v.object);
  }
  double Get(int object, const char* name) {
    if (const RecordField<int32_t>* f = RecordOnly(name)) return Obj(object).Get(*f);
    return Var(name, object);
  }

  // Starts the row, runs the script once for the running object and checks every value.
  void RunCase(const ObjCase& c, int runner = kRunner) {
    for (const ObjValue& v : c.start) Put(v);
    Script(kEvent, c.script);
    MotionScriptOnly(e, runner);
    for (const ObjValue& v : c.expect)
      EXPECT_DOUBLE_EQ(Get(v.object, v.name), v.value) << "object " << v.object << " " << v.name;
  }

  // A prepared sprite waiting in the spawn pool (stopped), or in another state.
  void Pooled(int n, int32_t state = kStateStopped) {
    Obj(n).SetKind(kKindSprite);
    Obj(n).SetState(state);
  }
};
