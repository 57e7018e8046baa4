#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine.h"
#include "gamedata/script_text.h"
#include "harness/temp_dir.h"
#include "platform/null/null_platform.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/variables.h"

// A fresh engine with the script tables filled and a small object table: object 1 is a
// sprite that runs the script of event object 2; the last record is the scratch record.
class ScriptFixture : public ::testing::Test {
 protected:
  static constexpr int kRunner = 1;
  static constexpr int kEvent = 2;
  static constexpr int kObjects = 8;

  ScriptFixture() : platform_(folder_.path()), e(platform_) {
    InitVarGetterTable(e);
    InitVarSetterTable(e);
    InitCommandTable(e);
    e.objects.ObjectTable.assign(kObjects + 1, {});
    MakeSprite(kRunner, kEvent);
    Script(kEvent, "");
  }

  ObjectRecord& Obj(int n) { return *e.objects.At(n); }
  int32_t Word(int n, uint32_t offset) { return Obj(n).WordAt(offset); }
  void SetWord(int n, uint32_t offset, int32_t v) { Obj(n).SetWordAt(offset, v); }

  // An active sprite that runs event `event`, already past its first-run reset.
  void MakeSprite(int n, int event) {
    Obj(n).SetKind(kKindSprite);
    Obj(n).SetState(kStateActive);
    Obj(n).Set(field::EventObject, event);
    Obj(n).Set(field::cScrCnt, 1);
  }
  // Makes object n an event object holding these readable lines.
  void Script(int n, const std::string& text) {
    gamedata::EventScript lines;
    std::string error;
    ASSERT_TRUE(gamedata::AssembleScript(text, lines, &error)) << error;
    gamedata::WriteEventObject(lines, Obj(n));
  }

  static int32_t Slot(const char* name) {
    int32_t s = FindVariable(name);
    EXPECT_GE(s, 0) << "no variable " << name;
    return s;
  }
  double Var(const char* name, int object = kRunner) { return GetVar(e, object, Slot(name)); }
  void Set(const char* name, double v, int object = kRunner) { SetVar(e, object, Slot(name), v); }

  void Run() { MotionScriptOnly(e, kRunner); }

  // A folder of its own, so that commands which write files never write where the tests run.
  TempDir folder_;
  platform::NullPlatform platform_;
  Engine e;
};
