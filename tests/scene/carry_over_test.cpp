/*
 * Checks what objects hand on to the objects of the next scene. KeepObjectState takes a snapshot
 * of the object table, the table is then replaced as a scene load would do, and RestoreObjectState
 * writes the kept values into the new objects with the same numbers. The order matters: the
 * snapshot has to be taken while the old table is still in place, and a restore uses it up. No
 * scene is loaded here; the tests fill the table by hand.
 */
#include "scene/carry_over.h"

#include <gtest/gtest.h>

#include "harness/harness.h"

namespace {

// Each field gets its own value derived from b0, so a mixed-up or missed field shows. With b0 = 7
// they are 7, 8, 9, 10, 3.5 and 70.
ObjectRecord Object(int32_t kind, int32_t state, int32_t dataCp, int32_t b0) {
  ObjectRecord r;
  r.SetKind(kind);
  r.SetState(state);
  r.Set(field::cDataCp, dataCp);
  r.Set(field::b(0), b0);
  r.Set(field::b(63), b0 + 1);
  r.Set(field::i(5), b0 + 2);
  r.Set(field::l(31), b0 + 3);
  r.Set(field::f(11), float(b0) / 2);
  r.Set(field::cXpos, float(b0) * 10);
  return r;
}

// The table ends with one scratch record past the real objects, so a table given 11 records has
// its scratch record at index 11.
void SetTable(Engine& e, std::vector<ObjectRecord> records) {
  e.objects.ObjectTable = std::move(records);
  e.objects.ObjectTable.emplace_back();
}

}  // namespace

TEST(CarriedState, UserVariablesSurviveOnlyIntoLiveObjectsThatAreNoEmitters) {
  struct Case {
    const char* what;
    ObjectRecord oldObject, newObject;
    bool carried;
  } cases[] = {
      {"an active sprite asking for it", Object(1, 400, 1, 7), Object(1, 400, 0, 50), true},
      {"into a stopped object", Object(1, 400, 1, 7), Object(1, 300, 0, 50), true},
      {"not asked for", Object(1, 400, 0, 7), Object(1, 400, 1, 50), false},
      {"from a killed object", Object(1, 100, 1, 7), Object(1, 400, 0, 50), false},
      {"from an emitter", Object(15, 400, 1, 7), Object(1, 400, 0, 50), false},
      {"into an emitter", Object(1, 400, 1, 7), Object(15, 400, 0, 50), false},
      {"into a paused emitter", Object(1, 400, 1, 7), Object(16, 400, 0, 50), false},
      {"into a killed object", Object(1, 400, 1, 7), Object(1, 100, 0, 50), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    Engine& e = h.engine();
    SetTable(e, {ObjectRecord{}, c.oldObject});
    KeepObjectState(e);
    SetTable(e, {ObjectRecord{}, c.newObject});
    RestoreObjectState(e);
    const ObjectRecord& r = e.objects.ObjectTable[1];
    // The old object is marked from 7 and the new one from 50, so the values show whose they are.
    // Only the old object's cDataCp decides: the carried cases have 0 in the new one.
    int32_t from = c.carried ? 7 : 50;
    EXPECT_EQ(r.Get(field::b(0)), from);
    EXPECT_EQ(r.Get(field::b(63)), from + 1);
    EXPECT_EQ(r.Get(field::i(5)), from + 2);
    EXPECT_EQ(r.Get(field::l(31)), from + 3);
    EXPECT_EQ(r.Get(field::f(11)), float(from) / 2);
    EXPECT_EQ(r.Get(field::cXpos), 500.0f);  // other fields come from the new scene
    EXPECT_EQ(r.Kind(), c.newObject.Kind());
  }
}

TEST(CarriedState, KeptArraysNeedAnArrayAtTheSameNumber) {
  auto array = [](int32_t state, float first) {
    ObjectRecord r;
    r.SetKind(kKindFloatArray);
    r.SetState(state);
    for (int k = 0; k < 256; ++k) r.SetArrayElement(k, first + float(k));
    return r;
  };
  Harness h;
  Engine& e = h.engine();
  std::vector<ObjectRecord> old(12);
  old[10] = array(kStateKeptArray, 1000);
  old[11] = array(kStateKeptArray, 2000);
  old[3] = array(kStateActive, 3000);  // not in the kept state
  SetTable(e, old);
  KeepObjectState(e);
  // Numbers 0 to 10 only, so the array kept at 11 now meets the scratch record and must not be
  // written there.
  std::vector<ObjectRecord> fresh(11);
  fresh[10] = array(kStateStopped, 0);
  fresh[3] = array(kStateActive, 0);
  SetTable(e, fresh);  // object 11 no longer exists
  RestoreObjectState(e);
  EXPECT_EQ(e.objects.ObjectTable[10].ArrayElement(0), 1000.0f);
  EXPECT_EQ(e.objects.ObjectTable[10].ArrayElement(255), 1255.0f);
  // Only the elements cross over; the state stays that of the new array.
  EXPECT_EQ(e.objects.ObjectTable[10].State(), kStateStopped);
  EXPECT_EQ(e.objects.ObjectTable[3].ArrayElement(0), 0.0f);
  EXPECT_EQ(e.objects.ObjectTable[11].bytes, ObjectRecord{}.bytes);  // the scratch record

  // An array kept at 10 does not survive into a sprite there.
  SetTable(e, old);
  KeepObjectState(e);
  std::vector<ObjectRecord> sprites(11);
  sprites[10].SetKind(kKindSprite);
  SetTable(e, sprites);
  RestoreObjectState(e);
  EXPECT_EQ(e.objects.ObjectTable[10].ArrayElement(0), 0.0f);
}

TEST(CarriedState, NothingIsKeptBeforeTheFirstSceneAndTheSnapshotIsUsedOnce) {
  Harness h;
  Engine& e = h.engine();
  KeepObjectState(e);
  EXPECT_FALSE(e.scene.Carried.Taken);
  SetTable(e, {Object(1, 400, 1, 7)});
  KeepObjectState(e);
  SetTable(e, {Object(1, 400, 0, 50)});
  RestoreObjectState(e);
  EXPECT_EQ(e.objects.ObjectTable[0].Get(field::b(0)), 7);
  // A snapshot still in force would put 7 back over this 8 at the second restore.
  e.objects.ObjectTable[0].Set(field::b(0), 8);
  RestoreObjectState(e);  // nothing kept any more
  EXPECT_EQ(e.objects.ObjectTable[0].Get(field::b(0)), 8);
}
