#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/memory_budget.h"
#include "objects/map_record.h"

struct Engine;

// The 32-byte header of a map file (also stored with the map in saves): the numbers of
// `map`, its cells not included.
void WriteMapHeader(const MapRecord& map, uint8_t* header);
// A map of the header's numbers and no cells.
MapRecord ReadMapHeader(const uint8_t* header);

// The map of a file that could not be read: every number 0, one cell byte.
MapRecord EmptyMap();

// Reads a map file's bytes. False for a file shorter than its header or a size that is
// negative or too large; cells a short file lacks are 0. With a budget, the cells are taken
// from it before they are allocated, and a map it has no room for is refused too.
bool ParseMapFile(const std::vector<uint8_t>& file, MapRecord& out, BudgetLease* budget = nullptr);

// Reads a map file; its bytes and cells count against the memory budget (the cells until the
// scene is freed), and a map beyond it fails like a missing one. Failure shows the system's
// message, sets the quit flag and gives the empty map, so that map numbers stay in order.
MapRecord ReadMapFile(Engine& e, const char* name);
