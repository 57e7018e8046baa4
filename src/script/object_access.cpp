/*
 * Turns object numbers into pointers to the raw records in the script state's table, and reports
 * its size.
 */
#include "script/object_access.h"

#include "engine.h"

uint8_t* ObjectBytes(Engine& e, int32_t n) {
  auto& table = e.script.StandInTable;
  if (n < 0 || static_cast<size_t>(n) >= table.size()) return nullptr;
  return table[n].data();
}

int32_t ObjectTableSize(const Engine& e) {
  return static_cast<int32_t>(e.script.StandInTable.size());
}
