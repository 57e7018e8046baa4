#pragma once
#include <cstdint>
#include <vector>

#include "common/memory_budget.h"
#include "objects/object_record.h"

struct Engine;
struct ObjectData;

// The contents of an event-data or include-event file (both have one format):
//   i32 U, the unpacked size, then the zero-run packed image of U bytes:
//   ObjectCounts (24 bytes), N ObjectRecords (1032 bytes each), ScreenSettings (20 bytes).
struct EventImage {
  ObjectCounts counts;
  std::vector<ObjectRecord> records;
  ScreenSettings screen;
};

// The unpacked size of an image of `objects` records.
inline constexpr uint64_t EventImageSize(uint64_t objects) {
  return ObjectCounts::kSize + ObjectRecord::kSize * objects + ScreenSettings::kSize;
}

// Reads the file's bytes. False for a damaged file: too short, a size that is no image of
// whole records, packed bytes that stand for more or fewer bytes than the size, or an
// object count that disagrees with the size. With a budget, the records are taken from it
// before they are allocated, and a table it has no room for is refused too.
bool ParseEventData(const std::vector<uint8_t>& file, EventImage& out,
                    BudgetLease* budget = nullptr);

// Reads the scene's event-data file into the object table, its counts and screen settings.
// The table holds N + 1 records (the last one scratch), zeroed before it is filled; the
// update ranges are limited to the table. The file's bytes and the table count against the
// memory budget (the table until the scene is freed); a file beyond it fails like a damaged
// one. Failure shows the system's message, sets the
// quit flag and leaves an empty table.
void LoadEventData(Engine& e, const char* name);

// The failure of the scene's event data: its message and the quit request.
void ReportEventDataFailure(Engine& e);

// Copies records k to k + n - 1 of an include file over records index to index + n - 1.
enum class IncludeResult { Ok, OutOfRange };
IncludeResult SpliceInclude(ObjectData& objects, int32_t index, const EventImage& include);

// Applies every include reference (kind 5) of the table, in index order; records brought in
// by an include are examined by their new kind. The first failure shows its messages, sets
// the quit flag and ends the includes.
void ReadIncludeEvents(Engine& e);
